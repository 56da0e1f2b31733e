#pragma once

#include "Core/Scanning/MountInfo.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace harkel::ui {

class PropertiesViewModel;
class ScanIssuesViewModel;
class SettingsViewModel;

// The dialogs as the view models see them, so that no view model opens a window itself. Each
// operation shows one modal dialog (or picker) and completes when it has closed; a dialog
// closed by any other way than its answering button gives false or absent.
//
// UI thread only: each operation starts there and its task resumes there. Nothing is caught:
// a failure to show a dialog fails the task.
//
// Paths: mount points travel as the mount table's exact bytes (MountInfo::Path), so they can go
// straight into a scan; the theme file is a QString path for the theme manager.
class IDialogService
{
public:
    virtual ~IDialogService() = default;

    // "Permanently delete …?": true only when the user confirmed. itemCount is present for a
    // folder (the folder wording) and absent for a file.
    virtual QCoro::Task<bool> ConfirmDeleteAsync(QString name, std::int64_t sizeBytes,
                                                 std::optional<std::int64_t> itemCount) = 0;

    virtual QCoro::Task<> ShowErrorAsync(QString title, QString message) = 0;

    virtual QCoro::Task<> ShowPropertiesAsync(PropertiesViewModel properties) = 0;

    virtual QCoro::Task<> ShowScanIssuesAsync(ScanIssuesViewModel issues) = 0;

    // The mounts below the scan folder; the answer is the paths of the mounts the user left
    // unchecked (empty: scan into all), or absent when the user cancelled.
    virtual QCoro::Task<std::optional<std::vector<std::string>>>
    SelectMountsAsync(std::vector<core::MountInfo> mounts) = 0;

    // The disks to choose from; the answer is the chosen disk's mount path, or absent.
    virtual QCoro::Task<std::optional<std::string>>
    PickDiskAsync(std::vector<core::MountInfo> disks) = 0;

    // Shows the settings over the view model, which applies and saves every change itself.
    virtual QCoro::Task<> ShowSettingsAsync(std::shared_ptr<SettingsViewModel> settings) = 0;

    // "Import Harkel theme": the chosen file's local path, or absent.
    virtual QCoro::Task<std::optional<QString>> PickThemeFileAsync() = 0;
};

} // namespace harkel::ui
