#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <stop_token>

namespace harkel::core {
class IPlatformShell;
template <typename T> class AsyncResult;
} // namespace harkel::core

namespace harkel::ui {

class IClipboard;
class IDialogService;
class ISelectableItem;

// What the user asks of a selected item: delete it (after confirmation; to the trash where the
// desktop has one, else for good), open it, open its folder, show its properties. Each shell
// failure (PlatformShellException) is shown in an error dialog under a fixed title and ends the
// operation normally; any other failure, of a dialog included, fails the task. After a delete
// the item leaves the size tree, so every view loses it at the next refresh.
//
// UI thread only: every operation starts there and resumes there after each wait; the shell's
// work (a large permanent delete included) runs on the shell's own threads. The path handed to
// the shell is always the item's exact bytes (FullPath). An operation in progress keeps the
// services and the item alive, not this object: the service may go while a dialog is open.
class FileOpsService
{
public:
    FileOpsService(std::shared_ptr<core::IPlatformShell> shell,
                   std::shared_ptr<IDialogService> dialogs, std::shared_ptr<IClipboard> clipboard);

    // The clipboard the copy-path command uses.
    const std::shared_ptr<IClipboard>& Clipboard() const { return m_clipboard; }

    // True when the item was deleted and removed from the tree; false when the user declined or
    // the shell failed (the tree is then unchanged).
    QCoro::Task<bool> DeleteAsync(std::shared_ptr<ISelectableItem> item,
                                  std::stop_token token = {});
    // Opens a file with the desktop's default application; a directory is left alone.
    QCoro::Task<> OpenFileAsync(std::shared_ptr<ISelectableItem> item, std::stop_token token = {});
    // Opens the folder of the item (the folder itself, or the one holding a file).
    QCoro::Task<> OpenFolderAsync(std::shared_ptr<ISelectableItem> item,
                                  std::stop_token token = {});
    // The desktop's properties window where there is one, else the program's own dialog (its
    // facts read off the UI thread).
    QCoro::Task<> ShowPropertiesAsync(std::shared_ptr<ISelectableItem> item,
                                      std::stop_token token = {});

    // Takes a deleted item out of the size tree: a list row's file or subdirectory from the
    // row's directory, a tree wrapper's node from its parent; a root, or any other kind of
    // item, removes nothing.
    static void RemoveFromTree(const ISelectableItem& item);

private:
    using ShellCall = std::function<core::AsyncResult<void>()>;

    // Runs one shell operation; its PlatformShellException becomes an error dialog with the
    // title. True when the operation succeeded.
    static QCoro::Task<bool> RunShellCallAsync(std::shared_ptr<IDialogService> dialogs,
                                               ShellCall call, QString errorTitle);

    std::shared_ptr<core::IPlatformShell> m_shell;
    std::shared_ptr<IDialogService> m_dialogs;
    std::shared_ptr<IClipboard> m_clipboard;
};

} // namespace harkel::ui
