/*
 * Runs FileOpsService against fakes of the shell, the dialogs and the clipboard, and checks what
 * it asks of them and what it does to the directory tree. A deletion takes a fixed path: the
 * dialog confirms, the shell deletes, and only then does the node leave the tree. A refusal at
 * either step gives false and leaves the tree alone; the shell's refusal is also shown as an
 * error. The fakes are shared with the service, so a test sets their switches first, runs the
 * operation, then reads what they recorded.
 */
#include "UI/ViewModels/FileOpsService.h"

#include "Core/Model/DirectoryNode.h"
#include "Support/NodeTree.h"
#include "Support/Qt/FakeClipboard.h"
#include "Support/Qt/FakeDialogService.h"
#include "Support/Qt/FakePlatformShell.h"
#include "Support/Qt/ViewModelTestSupport.h"
#include "Support/TempDir.h"
#include "UI/ViewModels/DirectoryNodeViewModel.h"
#include "UI/ViewModels/ListRowViewModel.h"

#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

using core::DirectoryNode;
using test::AddFile;
using Call = test::FakePlatformShell::Call;
using Error = test::FakeDialogService::Error;

// One test plants this text as the shell's failure, another expects the delete guard to produce
// exactly the same for "/".
const std::string RootMessage = "Refusing to delete: path '/' resolves to a filesystem root.";

// "data" in a temporary folder, with logs/ (two files) and two files of its own, one named in
// Latin-1 bytes. Nothing of it exists on disk.
class FileOpsServiceTest : public ::testing::Test
{
protected:
    // The sizes add up to 1643 bytes: 1000 + 536 in logs, 100 + 7 beside it. "caf" is the Latin-1
    // name without its last byte, so a conversion that drops the byte would hit the wrong file.
    // logs shares root's ownership, so holding it keeps the whole tree alive.
    FileOpsServiceTest()
        : root(std::make_shared<DirectoryNode>(folder.PathString() + "/data", nullptr)),
          logs(std::shared_ptr<DirectoryNode>(root, root->GetOrAddSubdirectory("logs"))),
          rootWrapper(std::make_shared<DirectoryNodeViewModel>(root)),
          shell(std::make_shared<test::FakePlatformShell>()),
          dialogs(std::make_shared<test::FakeDialogService>()),
          clipboard(std::make_shared<test::FakeClipboard>()), service(shell, dialogs, clipboard)
    {
        AddFile(logs.get(), "a.log", 1000);
        AddFile(logs.get(), "b.log", 536);
        AddFile(root.get(), "caf\xe9", 100);
        AddFile(root.get(), "caf", 7);
    }

    // The path of an entry below "data".
    std::string Path(const std::string& relative) const
    {
        return root->FullPath() + "/" + relative;
    }

    // Takes the rows anew on each call, so entries added by a test are found. A missing name is
    // reported with ADD_FAILURE, because gtest's fatal macros cannot be used in a function that
    // returns a value.
    std::shared_ptr<ISelectableItem> Row(const std::string& name) const
    {
        for (const auto& row : rootWrapper->ListRows())
            if (row->NameBytes() == name)
                return row;
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }

    // logs is the root's only subdirectory at first, hence child 0; this holds only until logs is
    // deleted.
    DirectoryNodeViewModel::Ptr LogsWrapper() const { return rootWrapper->Children().at(0); }

    bool Delete(std::shared_ptr<ISelectableItem> item)
    {
        return test::WaitFor(service.DeleteAsync(std::move(item)));
    }

    // Built in this order and destroyed in reverse: root's path comes from folder, logs and the
    // wrapper need root, and the service needs the three fakes.
    test::TempDir folder;
    std::shared_ptr<DirectoryNode> root;
    std::shared_ptr<DirectoryNode> logs;
    DirectoryNodeViewModel::Ptr rootWrapper;
    std::shared_ptr<test::FakePlatformShell> shell;
    std::shared_ptr<test::FakeDialogService> dialogs;
    std::shared_ptr<test::FakeClipboard> clipboard;
    FileOpsService service;
};

TEST_F(FileOpsServiceTest, DecliningAsksOnceAndTouchesNothing)
{
    dialogs->ConfirmAnswer = false;
    EXPECT_FALSE(Delete(LogsWrapper()));
    ASSERT_EQ(dialogs->Confirmations.size(), 1u);
    EXPECT_EQ(dialogs->Confirmations[0],
              (test::FakeDialogService::Confirmation{QStringLiteral("logs"), 1536, 2}));
    EXPECT_TRUE(shell->Calls.empty());
    EXPECT_TRUE(dialogs->Errors.empty());
    EXPECT_EQ(root->TotalBytes(), 1643);
}

TEST_F(FileOpsServiceTest, ConfirmedItemGoesToTheTrashOrAwayForGood)
{
    for (const bool trash : {true, false}) {
        SCOPED_TRACE(trash);
        // The switch alone decides which shell call is made. The recorded lists are cleared so
        // that each round sees just its own deletion.
        shell->Trash = trash;
        shell->Calls.clear();
        dialogs->Confirmations.clear();
        EXPECT_TRUE(Delete(Row("caf")));
        // A file row: its confirmation carries no item count (the file wording).
        ASSERT_EQ(dialogs->Confirmations.size(), 1u);
        EXPECT_EQ(dialogs->Confirmations[0].ItemCount, std::nullopt);
        EXPECT_EQ(shell->Calls,
                  (std::vector<Call>{{trash ? "DeleteToTrash" : "DeletePermanent", Path("caf")}}));
        AddFile(root.get(), "caf", 7); // back for the next round
    }
}

TEST_F(FileOpsServiceTest, EachKindOfItemRemovesExactlyItsEntry)
{
    // The Latin-1 name reaches the shell and the tree as the same bytes.
    EXPECT_TRUE(Delete(Row("caf\xe9")));
    EXPECT_EQ(shell->Calls.back().Path, Path("caf\xe9"));
    EXPECT_FALSE(root->FindFile("caf\xe9"));
    EXPECT_TRUE(root->FindFile("caf"));
    // 1643 less the 100 bytes of the Latin-1 file; without logs, 7 remain for "caf".
    EXPECT_EQ(root->TotalBytes(), 1543);

    // A subdirectory row removes that very node.
    EXPECT_TRUE(Delete(Row("logs")));
    EXPECT_EQ(shell->Calls.back().Path, Path("logs"));
    EXPECT_EQ(root->FindSubdirectory("logs"), nullptr);
    EXPECT_TRUE(logs->IsDetached());
    EXPECT_EQ(root->TotalBytes(), 7);

    // A tree wrapper does too; the root's wrapper removes nothing.
    DirectoryNode* tmp = root->GetOrAddSubdirectory("tmp");
    AddFile(tmp, "x", 3);
    rootWrapper->Refresh();
    // With logs gone, tmp is the only subdirectory and so child 0; the ASSERT stops the test if
    // the index finds another node.
    DirectoryNodeViewModel::Ptr tmpWrapper = rootWrapper->Children().at(0);
    ASSERT_EQ(tmpWrapper->Node().get(), tmp);
    EXPECT_TRUE(Delete(tmpWrapper));
    EXPECT_TRUE(tmp->IsDetached());
    EXPECT_EQ(root->TotalBytes(), 7);
    // The root has no parent to be removed from; the result is still true although the total stays
    // at 7.
    EXPECT_TRUE(Delete(rootWrapper));
    EXPECT_EQ(root->TotalBytes(), 7);
}

// The shell refuses an item that changed since the scan: it learns the kind the scan saw, and
// the root the scan listed.
TEST_F(FileOpsServiceTest, TellsTheShellWhatTheScanSawOfTheItem)
{
    using Kind = core::ScannedItem::ItemKind;
    // The identity belongs to the scanned root, not to the item, so a file and a folder of one
    // tree carry the same.
    const auto scanned = [&](Kind kind, std::optional<core::DirectoryIdentity> identity) {
        return core::ScannedItem{kind, root->Name(), identity};
    };
    EXPECT_TRUE(Delete(Row("caf")));
    EXPECT_TRUE(Delete(LogsWrapper()));
    // The two deletions before this carry no identity, the two after it carry {7, 42}. The first
    // pair removed "caf" and logs, so "caf" is added again and tmp takes the place of logs.
    root->SetListedRootIdentity({7, 42});
    AddFile(root.get(), "caf", 7);
    DirectoryNode* tmp = root->GetOrAddSubdirectory("tmp");
    rootWrapper->Refresh();
    EXPECT_TRUE(Delete(Row("caf")));
    EXPECT_TRUE(Delete(Row("tmp")));
    EXPECT_TRUE(tmp->IsDetached());
    EXPECT_EQ(shell->Scanned,
              (std::vector<core::ScannedItem>{
                  scanned(Kind::File, std::nullopt), scanned(Kind::Folder, std::nullopt),
                  scanned(Kind::File, core::DirectoryIdentity{7, 42}),
                  scanned(Kind::Folder, core::DirectoryIdentity{7, 42})}));
}

TEST_F(FileOpsServiceTest, ShellRefusalIsShownAndLeavesTheTree)
{
    // Either way the outcome must be the same: false, one dialog with the shell's own text, and an
    // unchanged tree, which lets the second round use logs again.
    for (const bool synchronously : {false, true}) {
        SCOPED_TRACE(synchronously);
        shell->Trash = false;
        // Failures are keyed by operation, so Trash has to be off for the deletion to meet this
        // one.
        shell->Failures["DeletePermanent"] = RootMessage;
        shell->FailSynchronously = synchronously;
        dialogs->Errors.clear();
        EXPECT_FALSE(Delete(LogsWrapper()));
        EXPECT_EQ(dialogs->Errors,
                  (std::vector<Error>{{"Couldn't delete", QString::fromStdString(RootMessage)}}));
        EXPECT_FALSE(logs->IsDetached());
        EXPECT_EQ(root->TotalBytes(), 1643);
    }
}

// The whole disk's root, offered for deletion, reaches the guard and nothing else.
TEST_F(FileOpsServiceTest, TheDeleteGuardRefusesTheFilesystemRoot)
{
    // No failure is planted here, so the refusal has to come from the guard; the call is recorded
    // all the same. The 10 bytes left at the end show that the entry below "/" is still in the
    // tree.
    shell->GuardDeletes = true;
    auto disk = std::make_shared<DirectoryNode>("/", nullptr);
    AddFile(disk->GetOrAddSubdirectory("etc"), "passwd", 10);
    EXPECT_FALSE(Delete(std::make_shared<DirectoryNodeViewModel>(disk)));
    EXPECT_EQ(shell->Calls, (std::vector<Call>{{"DeleteToTrash", "/"}}));
    EXPECT_EQ(dialogs->Errors,
              (std::vector<Error>{{"Couldn't delete", QString::fromStdString(RootMessage)}}));
    EXPECT_EQ(disk->TotalBytes(), 10);
}

TEST_F(FileOpsServiceTest, OtherOperationsShowTheirOwnErrorTitles)
{
    // Without this, ShowPropertiesAsync would use the own dialog and never meet the planted
    // failure.
    shell->NativeProperties = true;
    const struct
    {
        const char* operation;
        const char* title;
        std::function<QCoro::Task<>(FileOpsService&, std::shared_ptr<ISelectableItem>)> run;
    } cases[] = {
        {"OpenFile", "Couldn't open file",
         [](FileOpsService& s, auto item) { return s.OpenFileAsync(item); }},
        {"OpenFolder", "Couldn't open folder",
         [](FileOpsService& s, auto item) { return s.OpenFolderAsync(item); }},
        {"ShowProperties", "Couldn't open properties",
         [](FileOpsService& s, auto item) { return s.ShowPropertiesAsync(item); }},
    };
    for (const auto& c : cases) {
        shell->Calls.clear();
        dialogs->Errors.clear();
        shell->Failures[c.operation] = "'tool' exited with code 1: no";
        test::WaitFor(c.run(service, Row("caf\xe9")));
        // The call is recorded even though it fails, with the bytes of the name intact. The
        // failure text reaches the dialog as it is; only the title depends on the operation.
        EXPECT_EQ(shell->Calls, (std::vector<Call>{{c.operation, Path("caf\xe9")}}));
        EXPECT_EQ(dialogs->Errors,
                  (std::vector<Error>{{c.title, QStringLiteral("'tool' exited with code 1: no")}}));
    }
}

TEST_F(FileOpsServiceTest, OpenFileLeavesDirectoriesAlone)
{
    // A directory is skipped silently, as a tree wrapper and as a list row alike.
    test::WaitFor(service.OpenFileAsync(LogsWrapper()));
    test::WaitFor(service.OpenFileAsync(Row("logs")));
    EXPECT_TRUE(shell->Calls.empty());
    // Opening a folder accepts both kinds of row; a file is passed on by its own path, not its
    // folder's.
    test::WaitFor(service.OpenFolderAsync(Row("logs")));
    test::WaitFor(service.OpenFolderAsync(Row("caf")));
    EXPECT_EQ(shell->Calls,
              (std::vector<Call>{{"OpenFolder", Path("logs")}, {"OpenFolder", Path("caf")}}));
    EXPECT_TRUE(dialogs->Errors.empty());
}

TEST_F(FileOpsServiceTest, PropertiesWithoutANativeWindowUseTheOwnDialog)
{
    shell->NativeProperties = false;
    // Would surface as an error dialog if the shell were asked after all.
    shell->Failures["ShowProperties"] = "never asked";
    test::WaitFor(service.ShowPropertiesAsync(LogsWrapper()));
    EXPECT_TRUE(shell->Calls.empty());
    EXPECT_TRUE(dialogs->Errors.empty());
    ASSERT_EQ(dialogs->Properties.size(), 1u);
    const PropertiesViewModel& shown = dialogs->Properties[0];
    EXPECT_EQ(shown.FullPath(), Path("logs"));
    EXPECT_EQ(shown.ItemCount(), 2);
    EXPECT_FALSE(shown.LastModified()); // no such folder

    shell->NativeProperties = true;
    shell->Failures.clear();
    test::WaitFor(service.ShowPropertiesAsync(LogsWrapper()));
    EXPECT_EQ(shell->Calls, (std::vector<Call>{{"ShowProperties", Path("logs")}}));
    EXPECT_EQ(dialogs->Properties.size(), 1u);

    // Once the folder exists, the own dialog shows what is on disk.
    folder.MakeDir("data/logs");
    shell->NativeProperties = false;
    test::WaitFor(service.ShowPropertiesAsync(LogsWrapper()));
    ASSERT_EQ(dialogs->Properties.size(), 2u);
    // The same node gave no time before, so the value is read from the disk when the dialog opens,
    // not from the tree.
    EXPECT_TRUE(dialogs->Properties[1].LastModified());
}

// The UI thread does not wait for the shell: the task is pending, the tree untouched, until the
// shell reports; the service itself may be gone by then.
TEST_F(FileOpsServiceTest, DeleteWaitsForTheShellWithoutBlocking)
{
    shell->Hold = true;
    auto owned = std::make_unique<FileOpsService>(shell, dialogs, clipboard);
    // The call runs as far as the shell before it returns, so one deletion is already held here.
    // With the service destroyed next, the rest of the task may use only what it keeps alive
    // itself.
    QCoro::Task<bool> deletion = owned->DeleteAsync(LogsWrapper());
    owned.reset();
    EXPECT_FALSE(deletion.isReady());
    EXPECT_EQ(shell->HeldCount(), 1u);
    EXPECT_FALSE(logs->IsDetached());
    shell->CompleteHeld();
    EXPECT_TRUE(test::WaitFor(std::move(deletion)));
    EXPECT_TRUE(logs->IsDetached());
}

TEST_F(FileOpsServiceTest, FailuresOtherThanTheShellsReachTheCaller)
{
    // The dialog throws before the shell is asked. Such an error passes through the task to the
    // caller, whereas a refusal by the shell ends as false and a dialog.
    dialogs->FailWith = "no window";
    EXPECT_THROW(Delete(LogsWrapper()), std::runtime_error);
    EXPECT_TRUE(shell->Calls.empty());
    EXPECT_EQ(service.Clipboard(), clipboard);
}

} // namespace
} // namespace harkel::ui
