#pragma once

#include "UI/ViewModels/AsyncRelayCommand.h"
#include "UI/ViewModels/RelayCommand.h"
#include "UI/ViewModels/ViewModelBase.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace harkel::core {
class IPlatformShell;
struct ScanProgress;
} // namespace harkel::core

namespace harkel::ui {

// The banner under the toolbar that says the scan met directories it was not allowed to read,
// and offers an elevated relaunch where the desktop has one. Shown by the first report of a
// scan that says permission was denied (unless the user dismissed it for this scan, or the
// process already runs privileged with a shell at hand); hidden again only by Dismiss or the
// next scan.
//
// UI thread only. The shell may be absent (no relaunch, and the banner shows even in a
// privileged process).
class ScanIssuesBannerViewModel final : public ViewModelBase
{
    Q_OBJECT

public:
    // The names this view model announces its properties by.
    static inline const QString IsVisibleProperty = QStringLiteral("IsVisible");
    static inline const QString MessageProperty = QStringLiteral("Message");
    static inline const QString CanRelaunchElevatedProperty = QStringLiteral("CanRelaunchElevated");

    QStringList AnnouncedProperties() const override
    {
        return {IsVisibleProperty, MessageProperty, CanRelaunchElevatedProperty};
    }

    // The current scan root's bytes, absent before any scan was set up.
    using ScanRootGetter = std::function<std::optional<std::string>()>;

    // isElevated is the test for a privileged process; absent means IsProcessElevated.
    ScanIssuesBannerViewModel(std::shared_ptr<core::IPlatformShell> shell,
                              ScanRootGetter scanRootGetter, std::function<void()> exitAction,
                              std::function<bool()> isElevated = {}, QObject* parent = nullptr);

    bool IsVisible() const { return m_isVisible; }
    void SetIsVisible(bool value);
    bool IsDismissed() const { return m_isDismissed; }
    // Both ask the shell, which answers at once; a DeferredPlatformShell still being made
    // answers provisionally, and both are announced again when it is ready.
    QString Message() const;
    bool CanRelaunchElevated() const;

    RelayCommand<>* DismissCommand() const { return m_dismissCommand; }
    AsyncRelayCommand* RelaunchElevatedCommand() const { return m_relaunchElevatedCommand; }

    void NotifyProgress(const core::ScanProgress& report);
    void ResetForNewScan();
    // Hides the banner for the rest of this scan.
    void Dismiss();
    // Asks the shell for an elevated instance on the current scan root; when it started one,
    // this program ends (the exit action). A refusal changes nothing and says nothing.
    QCoro::Task<> RelaunchElevatedAsync();

    // The process runs with the effective user root.
    static bool IsProcessElevated();

private:
    std::shared_ptr<core::IPlatformShell> m_shell;
    ScanRootGetter m_scanRootGetter;
    std::function<void()> m_exitAction;
    std::function<bool()> m_isElevated;
    bool m_isVisible = false;
    bool m_isDismissed = false;
    RelayCommand<>* m_dismissCommand;             // child
    AsyncRelayCommand* m_relaunchElevatedCommand; // child
};

} // namespace harkel::ui
