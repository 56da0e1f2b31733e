/*
 * Carries out delete, open and properties requests on a selected item by joining the dialogs, the
 * platform shell and the size tree. Shell calls pass as closures through RunShellCallAsync, which
 * turns a PlatformShellException into an error dialog and a bool. DeleteAsync alone acts on that
 * bool: it confirms first, deletes next, and calls RemoveFromTree only after success, so the tree
 * never loses an item whose delete was declined or failed. The item's concrete type matters in two
 * places, finding its scan root and detaching it from the tree, and both use dynamic_cast.
 */
#include "UI/ViewModels/FileOpsService.h"

#include "Core/Model/DirectoryNode.h"
#include "Core/Platform/FileAttributesResolver.h"
#include "Core/Platform/IPlatformShell.h"
#include "Core/Platform/PlatformShellException.h"
#include "UI/Util/AwaitCore.h"
#include "UI/ViewModels/DirectoryNodeViewModel.h"
#include "UI/ViewModels/IClipboard.h"
#include "UI/ViewModels/IDialogService.h"
#include "UI/ViewModels/ListRowViewModel.h"
#include "UI/ViewModels/PropertiesViewModel.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

// Coroutines here keep what they use after a wait in locals of their own frame (never a
// member), and make each awaited task in a statement of its own before awaiting it: g++ 12
// mishandles temporaries inside a co_await expression.

namespace harkel::ui {

namespace {

// What the scan saw of the item: its kind, and the root it was found under (the folder the scan
// listed there, when the file system told).
core::ScannedItem ScannedItemOf(const ISelectableItem& item)
{
    core::ScannedItem scanned;
    scanned.Kind = item.IsDirectory() ? core::ScannedItem::ItemKind::Folder
                                      : core::ScannedItem::ItemKind::File;
    // A file row has no node of its own, so the climb starts at its parent directory. A directory
    // row or a tree wrapper starts at its own node.
    const core::DirectoryNode* node = nullptr;
    if (const auto* row = dynamic_cast<const ListRowViewModel*>(&item))
        node = row->Node() ? row->Node().get() : row->Parent().get();
    else if (const auto* wrapper = dynamic_cast<const DirectoryNodeViewModel*>(&item))
        node = wrapper->Node().get();
    // An item of another type, or a row with neither node nor parent, leaves both root fields at
    // their defaults.
    if (node) {
        // Climbs to the node without a parent, whose name is the scan root's path: for a file in
        // folder "a" under the root "/data", the walk goes from "a" to "/data", and RootPath
        // becomes "/data".
        while (node->Parent())
            node = node->Parent();
        scanned.RootPath = node->Name();
        scanned.RootIdentity = node->ListedRootIdentity();
    }
    return scanned;
}

} // namespace

// The shell and the dialogs must not be null, since the operations call them unchecked. The
// clipboard is only held here for Clipboard() to hand out.
FileOpsService::FileOpsService(std::shared_ptr<core::IPlatformShell> shell,
                               std::shared_ptr<IDialogService> dialogs,
                               std::shared_ptr<IClipboard> clipboard)
    : m_shell(std::move(shell)), m_dialogs(std::move(dialogs)), m_clipboard(std::move(clipboard))
{}

QCoro::Task<bool> FileOpsService::DeleteAsync(std::shared_ptr<ISelectableItem> item,
                                              std::stop_token token)
{
    const std::shared_ptr<core::IPlatformShell> shell = m_shell;
    const std::shared_ptr<IDialogService> dialogs = m_dialogs;

    // The same question whether the item then goes to the trash or away for good.
    QCoro::Task<bool> confirmation =
        dialogs->ConfirmDeleteAsync(item->Name(), item->SizeBytes(), item->ItemCount());
    // Declining ends here, before the shell is called or the tree is touched.
    if (!co_await confirmation)
        co_return false;

    const std::string path = item->FullPath();
    const core::ScannedItem scanned = ScannedItemOf(*item);
    QCoro::Task<bool> deletion = RunShellCallAsync(
        dialogs,
        [shell, path, scanned, token] {
            // Evaluated when RunShellCallAsync invokes the closure, so an exception thrown by
            // either delete call lands in its handler.
            return shell->SupportsTrash() ? shell->DeleteToTrashAsync(path, scanned, token)
                                          : shell->DeletePermanentAsync(path, scanned, token);
        },
        QStringLiteral("Couldn't delete"));
    // On false the error dialog has already been shown and closed, so the caller has nothing left
    // to report.
    if (!co_await deletion)
        co_return false;

    // Must follow the successful delete: the path and the scan root above are both worked out
    // through the item's place in the tree.
    RemoveFromTree(*item);
    co_return true;
}

QCoro::Task<> FileOpsService::OpenFileAsync(std::shared_ptr<ISelectableItem> item,
                                            std::stop_token token)
{
    if (item->IsDirectory())
        co_return;
    const std::shared_ptr<core::IPlatformShell> shell = m_shell;
    QCoro::Task<bool> opening = RunShellCallAsync(
        m_dialogs,
        [shell, path = item->FullPath(), token] { return shell->OpenFileAsync(path, token); },
        QStringLiteral("Couldn't open file"));
    // The bool is dropped on purpose: a failure was already shown to the user.
    co_await opening;
}

QCoro::Task<> FileOpsService::OpenFolderAsync(std::shared_ptr<ISelectableItem> item,
                                              std::stop_token token)
{
    const std::shared_ptr<core::IPlatformShell> shell = m_shell;
    QCoro::Task<bool> opening = RunShellCallAsync(
        m_dialogs,
        [shell, path = item->FullPath(), token] { return shell->OpenFolderAsync(path, token); },
        QStringLiteral("Couldn't open folder"));
    co_await opening;
}

QCoro::Task<> FileOpsService::ShowPropertiesAsync(std::shared_ptr<ISelectableItem> item,
                                                  std::stop_token token)
{
    const std::shared_ptr<core::IPlatformShell> shell = m_shell;
    const std::shared_ptr<IDialogService> dialogs = m_dialogs;
    if (!shell->SupportsNativeProperties()) {
        // A stat can hang on a dead network mount: read the entry on the pool.
        QFuture<std::optional<core::FileAttributesResolver::Result>> reading =
            QtConcurrent::run([path = item->FullPath(), isDirectory = item->IsDirectory()] {
                // The captures copied path and kind on the calling thread, so the pool thread
                // never touches the item itself.
                return core::FileAttributesResolver::Resolve(path, isDirectory);
            });
        // May be empty; it is passed on as it is, and the dialog is still shown.
        const std::optional<core::FileAttributesResolver::Result> entry = co_await reading;
        QCoro::Task<> shown =
            dialogs->ShowPropertiesAsync(PropertiesViewModel::FromItem(*item, entry));
        co_await shown;
        co_return;
    }
    QCoro::Task<bool> showing = RunShellCallAsync(
        dialogs,
        [shell, path = item->FullPath(), token] { return shell->ShowPropertiesAsync(path, token); },
        QStringLiteral("Couldn't open properties"));
    co_await showing;
}

void FileOpsService::RemoveFromTree(const ISelectableItem& item)
{
    // A row knows its directory, so a subdirectory is removed by node identity and a file, which
    // has no node, by its exact name bytes.
    if (const auto* row = dynamic_cast<const ListRowViewModel*>(&item)) {
        if (!row->Parent())
            return;
        if (row->Node())
            row->Parent()->RemoveSubdirectory(row->Node().get());
        else
            row->Parent()->RemoveFile(row->NameBytes());
        return;
    }
    if (const auto* wrapper = dynamic_cast<const DirectoryNodeViewModel*>(&item)) {
        // The root has no parent to be removed from, so it stays.
        if (core::DirectoryNode* parent = wrapper->Node()->Parent())
            parent->RemoveSubdirectory(wrapper->Node().get());
    }
}

QCoro::Task<bool> FileOpsService::RunShellCallAsync(std::shared_ptr<IDialogService> dialogs,
                                                    ShellCall call, QString errorTitle)
{
    // Declared outside the try because C++ forbids co_await in a catch handler: the handler only
    // saves the message, and the dialog is awaited after it.
    QString failure;
    try {
        // A shell may refuse at once (the delete guard) or through the result.
        core::AsyncResult<void> result = call();
        co_await AwaitCore(std::move(result));
        co_return true;
    } catch (const core::PlatformShellException& e) {
        failure = QString::fromStdString(e.what());
    }
    QCoro::Task<> shown = dialogs->ShowErrorAsync(errorTitle, failure);
    co_await shown;
    co_return false;
}

} // namespace harkel::ui
