/*
 * Runs each dialog request as a coroutine along one path: make the dialog over the owner,
 * configure it, and hand it to ShowAndRead, which awaits its closing, reads the answer and deletes
 * it. Requests without an answer go through Show, a thin layer on top. The theme-file picker
 * instead hands its dialog to ModalDialog::PickLocalPathAsync. The owner is read only while the
 * dialog is being made, before the wait, so a waiting request needs nothing from the service.
 */
#include "UI/Util/Widgets/QtDialogService.h"

#include "UI/Dialogs/ConfirmDeleteDialog.h"
#include "UI/Dialogs/ErrorDialog.h"
#include "UI/Dialogs/PickDiskDialog.h"
#include "UI/Dialogs/PropertiesDialog.h"
#include "UI/Dialogs/ScanIssuesDialog.h"
#include "UI/Dialogs/SelectMountsDialog.h"
#include "UI/Dialogs/SettingsDialog.h"
#include "UI/Util/Widgets/ModalDialog.h"
#include "UI/ViewModels/SettingsViewModel.h"

#include <QFileDialog>
#include <type_traits>

namespace harkel::ui {
namespace {

// Shows a configured dialog modally and, once it has closed, reads its answer with read and
// deletes it. A dialog that is gone by then answers a default value (false, absent).
template <typename Dialog, typename Read>
QCoro::Task<std::invoke_result_t<Read, const Dialog&>> ShowAndRead(std::unique_ptr<Dialog> owned,
                                                                   Read read)
{
    using Answer = std::invoke_result_t<Read, const Dialog&>;
    // From here on the owner window may delete it too.
    QPointer<Dialog> dialog(owned.release());
    QCoro::Task<std::optional<int>> shown = ModalDialog::ShowAsync(dialog.data());
    co_await shown;
    // The guard is tested after the wait, as the dialog may have gone with its parent meanwhile.
    // The answer is a value of its own, taken before the delete; Answer{} is false for a bool and
    // absent for an optional.
    Answer answer = dialog ? read(*dialog) : Answer{};
    delete dialog.data();
    co_return answer;
}

template <typename Dialog> QCoro::Task<> Show(std::unique_ptr<Dialog> dialog)
{
    // ShowAndRead stores its answer in a variable, so the reader cannot return void; the true is
    // dropped.
    QCoro::Task<bool> shown = ShowAndRead(std::move(dialog), [](const Dialog&) { return true; });
    co_await shown;
}

} // namespace

// Kept as a QPointer: once the window is destroyed, later dialogs are made without a parent.
QtDialogService::QtDialogService(QWidget* owner) : m_owner(owner) {}

QCoro::Task<bool> QtDialogService::ConfirmDeleteAsync(QString name, std::int64_t sizeBytes,
                                                      std::optional<std::int64_t> itemCount)
{
    // The unique_ptr owns the dialog until it is shown, so an exception from Configure still
    // deletes it.
    auto dialog = std::make_unique<ConfirmDeleteDialog>(m_owner.data());
    dialog->Configure(name, sizeBytes, itemCount);
    // Result is empty when no choice was made; that counts as false, so only an explicit yes
    // confirms the deletion.
    QCoro::Task<bool> shown = ShowAndRead(
        std::move(dialog), [](const ConfirmDeleteDialog& d) { return d.Result().value_or(false); });
    co_return co_await shown;
}

QCoro::Task<> QtDialogService::ShowErrorAsync(QString title, QString message)
{
    auto dialog = std::make_unique<ErrorDialog>(m_owner.data());
    dialog->Configure(title, message);
    QCoro::Task<> shown = Show(std::move(dialog));
    co_await shown;
}

QCoro::Task<> QtDialogService::ShowPropertiesAsync(PropertiesViewModel properties)
{
    auto dialog = std::make_unique<PropertiesDialog>(m_owner.data());
    dialog->Configure(std::move(properties), nullptr);
    QCoro::Task<> shown = Show(std::move(dialog));
    co_await shown;
}

QCoro::Task<> QtDialogService::ShowScanIssuesAsync(ScanIssuesViewModel issues)
{
    auto dialog = std::make_unique<ScanIssuesDialog>(m_owner.data());
    dialog->Configure(std::move(issues), nullptr);
    QCoro::Task<> shown = Show(std::move(dialog));
    co_await shown;
}

QCoro::Task<std::optional<std::vector<std::string>>>
QtDialogService::SelectMountsAsync(std::vector<core::MountInfo> mounts)
{
    auto dialog = std::make_unique<SelectMountsDialog>(m_owner.data());
    // mounts is a by-value parameter and lives in the coroutine's frame, so it stays valid while
    // the dialog shows, whatever the caller does with its own list.
    dialog->Configure(mounts);
    // Absent means no answer, also when the dialog was destroyed; it is distinct from an answer
    // holding an empty list.
    QCoro::Task<std::optional<std::vector<std::string>>> shown =
        ShowAndRead(std::move(dialog), [](const SelectMountsDialog& d) { return d.Result(); });
    co_return co_await shown;
}

QCoro::Task<std::optional<std::string>>
QtDialogService::PickDiskAsync(std::vector<core::MountInfo> disks)
{
    auto dialog = std::make_unique<PickDiskDialog>(m_owner.data());
    dialog->Configure(disks);
    QCoro::Task<std::optional<std::string>> shown =
        ShowAndRead(std::move(dialog), [](const PickDiskDialog& d) { return d.Result(); });
    co_return co_await shown;
}

QCoro::Task<> QtDialogService::ShowSettingsAsync(std::shared_ptr<SettingsViewModel> settings)
{
    auto dialog = std::make_unique<SettingsDialog>(m_owner.data());
    dialog->SetDataContext(std::move(settings));
    QCoro::Task<> shown = Show(std::move(dialog));
    co_await shown;
}

QCoro::Task<std::optional<QString>> QtDialogService::PickThemeFileAsync()
{
    // A plain pointer, because PickLocalPathAsync takes the dialog over and deletes it.
    auto* dialog = new QFileDialog(m_owner.data(), QStringLiteral("Import Harkel theme"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The filters only narrow what is listed: with the second one the path answered can have any
    // extension.
    dialog->setNameFilters(
        {QStringLiteral("Harkel theme (*.axaml)"), QStringLiteral("All files (*)")});
    QCoro::Task<std::optional<QString>> picked = ModalDialog::PickLocalPathAsync(dialog);
    co_return co_await picked;
}

} // namespace harkel::ui
