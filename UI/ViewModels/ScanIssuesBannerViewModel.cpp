/*
 * Decides when the banner appears and carries out its relaunch. Reports enter through
 * NotifyProgress; a dismissal silences them until ResetForNewScan, which therefore has to run
 * before the first report of the next scan. The message and the relaunch offer are asked of the
 * shell on each call, not stored, so a shell that becomes ready later needs them announced again.
 */
#include "UI/ViewModels/ScanIssuesBannerViewModel.h"

#include "Core/Model/ScanProgress.h"
#include "Core/Platform/IPlatformShell.h"
#include "Core/Platform/ProcessElevation.h"
#include "UI/Util/AwaitCore.h"
#include "UI/Util/DeferredPlatformShell.h"

#include <QPointer>

namespace harkel::ui {

ScanIssuesBannerViewModel::ScanIssuesBannerViewModel(std::shared_ptr<core::IPlatformShell> shell,
                                                     ScanRootGetter scanRootGetter,
                                                     std::function<void()> exitAction,
                                                     std::function<bool()> isElevated,
                                                     QObject* parent)
    : ViewModelBase(parent), m_shell(std::move(shell)), m_scanRootGetter(std::move(scanRootGetter)),
      m_exitAction(std::move(exitAction)),
      m_isElevated(isElevated ? std::move(isElevated) : &IsProcessElevated),
      m_dismissCommand(new RelayCommand<>([this] { Dismiss(); }, {}, this)),
      m_relaunchElevatedCommand(
          new AsyncRelayCommand([this] { return RelaunchElevatedAsync(); }, {}, this))
{
    // A shell still probing the desktop answers provisionally: read it again once it is made.
    if (auto* deferred = dynamic_cast<DeferredPlatformShell*>(m_shell.get())) {
        // Passing this as the context ends the connection when the view model is destroyed, so the
        // lambda cannot run on a dead object.
        connect(deferred, &DeferredPlatformShell::Ready, this, [this] {
            OnPropertyChanged(MessageProperty);
            OnPropertyChanged(CanRelaunchElevatedProperty);
        });
    }
}

void ScanIssuesBannerViewModel::SetIsVisible(bool value)
{
    SetField(m_isVisible, value, IsVisibleProperty);
}

QString ScanIssuesBannerViewModel::Message() const
{
    // Uses the same test as the relaunch offer, so text and offer agree; without a shell the
    // `sudo` wording is chosen.
    if (CanRelaunchElevated())
        return QStringLiteral("Some items can't be read. Relaunch as administrator?");
    return QStringLiteral("Some items can't be read. Try restarting with `sudo` to scan them.");
}

bool ScanIssuesBannerViewModel::CanRelaunchElevated() const
{
    return m_shell && m_shell->SupportsElevation();
}

void ScanIssuesBannerViewModel::NotifyProgress(const core::ScanProgress& report)
{
    // Once the banner is up or dismissed, further reports of the scan end here, before the
    // privilege test is run again.
    if (!report.HasPermissionDenied || m_isDismissed || m_isVisible)
        return;
    // Privileged already: relaunching would not help, so say nothing.
    if (m_shell && m_isElevated())
        return;
    SetIsVisible(true);
}

void ScanIssuesBannerViewModel::ResetForNewScan()
{
    m_isDismissed = false;
    SetIsVisible(false);
}

void ScanIssuesBannerViewModel::Dismiss()
{
    m_isDismissed = true;
    SetIsVisible(false);
}

QCoro::Task<> ScanIssuesBannerViewModel::RelaunchElevatedAsync()
{
    if (!m_shell)
        co_return;
    // The view model may be deleted during the wait; this pointer then becomes null.
    QPointer<ScanIssuesBannerViewModel> self(this);
    // The shell is kept for the wait even if this view model goes meanwhile.
    const std::shared_ptr<core::IPlatformShell> shell = m_shell;
    // Locals rather than temporaries inside the co_await expression: g++ 12 mishandles the
    // lifetime of such temporaries across the suspension.
    std::optional<std::string> root = m_scanRootGetter ? m_scanRootGetter() : std::nullopt;
    core::AsyncResult<bool> answer = shell->RelaunchElevated(std::move(root));
    const bool relaunched = co_await AwaitCore(std::move(answer));
    // Check self before reading m_exitAction, which is a member of the object that may be gone.
    if (relaunched && self && self->m_exitAction)
        self->m_exitAction();
}

bool ScanIssuesBannerViewModel::IsProcessElevated()
{
    return core::ProcessElevation::IsElevated();
}

} // namespace harkel::ui
