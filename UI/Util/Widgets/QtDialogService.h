#pragma once

#include "UI/ViewModels/IDialogService.h"

#include <QPointer>
#include <QWidget>

namespace harkel::ui {

// The program's dialogs behind IDialogService: each request makes a new dialog over the owner
// window (the main window), configures it once, shows it modally, maps its answer once it has
// closed and deletes it. A dialog closed other than by its answering button answers false or
// absent, and so does one destroyed while it shows (with its owner, say): no request waits on a
// dialog that is gone. The theme-file picker is a file dialog over the owner.
//
// UI thread only. Nothing is caught: a failure to make or show a dialog fails the task. The
// service may be destroyed while a request waits; the request then ends without touching it.
class QtDialogService final : public IDialogService
{
public:
    explicit QtDialogService(QWidget* owner);

    QCoro::Task<bool> ConfirmDeleteAsync(QString name, std::int64_t sizeBytes,
                                         std::optional<std::int64_t> itemCount) override;
    QCoro::Task<> ShowErrorAsync(QString title, QString message) override;
    QCoro::Task<> ShowPropertiesAsync(PropertiesViewModel properties) override;
    QCoro::Task<> ShowScanIssuesAsync(ScanIssuesViewModel issues) override;
    QCoro::Task<std::optional<std::vector<std::string>>>
    SelectMountsAsync(std::vector<core::MountInfo> mounts) override;
    QCoro::Task<std::optional<std::string>>
    PickDiskAsync(std::vector<core::MountInfo> disks) override;
    QCoro::Task<> ShowSettingsAsync(std::shared_ptr<SettingsViewModel> settings) override;
    QCoro::Task<std::optional<QString>> PickThemeFileAsync() override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace harkel::ui
