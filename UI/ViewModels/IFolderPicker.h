#pragma once

#include <QCoro/QCoroTask>
#include <optional>
#include <string>

namespace harkel::ui {

// Asks the user for a folder to scan.
//
// UI thread only. Completes when the picker has closed: the chosen folder's path as file-system
// bytes (ready for a scan), or absent when the user cancelled or the folder is not on the local
// file system. A failure fails the task.
class IFolderPicker
{
public:
    virtual ~IFolderPicker() = default;

    virtual QCoro::Task<std::optional<std::string>> PickAsync() = 0;
};

} // namespace harkel::ui
