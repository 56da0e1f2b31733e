/*
 * Checks the view model that wraps a directory node and catches up with it when refreshed. Tests
 * change the node tree directly, call Refresh or RefreshTreeBranch, and then compare announced
 * properties, child wrappers and list rows. Child wrappers are made when Children is first read;
 * later refreshes insert or remove them in blocks and keep those whose nodes remain. List rows put
 * subdirectories before files, each group largest first. Wrappers and rows share ownership of what
 * they show, so they stay readable after a removal or after the root is let go.
 */
#include "UI/ViewModels/DirectoryNodeViewModel.h"

#include "Core/Model/DirectoryNode.h"
#include "Support/NodeTree.h"
#include "Support/Qt/ViewModelTestSupport.h"
#include "UI/ViewModels/ListRowViewModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace harkel::ui {
namespace {

using core::DirectoryNode;
using Ptr = DirectoryNodeViewModel::Ptr;

using test::AddFile;

// With no parent, the path given here is the root's whole path, and children extend it: b under
// /data reads /data/b.
std::shared_ptr<DirectoryNode> MakeRoot(const std::string& path = "/data")
{
    return std::make_shared<DirectoryNode>(path, nullptr);
}

// Reduces wrappers to node addresses, so a comparison checks both identity and order. The pointers
// are borrowed from the wrappers.
std::vector<DirectoryNode*> Nodes(const std::vector<Ptr>& wrappers)
{
    std::vector<DirectoryNode*> nodes;
    for (const Ptr& w : wrappers)
        nodes.push_back(w->Node().get());
    return nodes;
}

TEST(DirectoryNodeViewModelTest, ChildrenAreMadeOnFirstReadInSnapshotOrder)
{
    auto root = MakeRoot();
    // Added as b, then a, so the expected order below can only come from insertion, not from
    // sorting by name.
    DirectoryNode* b = root->GetOrAddSubdirectory("b");
    DirectoryNode* a = root->GetOrAddSubdirectory("a");
    DirectoryNodeViewModel wrapper(root);
    test::PropertyLog log(wrapper);

    wrapper.Refresh(); // children never read: none made, "Children" not announced
    EXPECT_FALSE(wrapper.HasChildrenList());
    EXPECT_EQ(log.Count("Children"), 0);

    const std::vector<Ptr>& children = wrapper.Children();
    EXPECT_EQ(Nodes(children), (std::vector<DirectoryNode*>{b, a}));
    EXPECT_EQ(children[1]->ParentViewModel(), &wrapper);
    EXPECT_EQ(children[1]->Row(), 1);
    // Compares the addresses of the returned lists, not their contents.
    EXPECT_EQ(&wrapper.Children(), &children); // kept, not rebuilt
    EXPECT_EQ(children[0]->Name(), QStringLiteral("b"));
    EXPECT_EQ(children[0]->FullPath(), "/data/b");
}

TEST(DirectoryNodeViewModelTest, RefreshAnnouncesOnlyWhatChangedInOrder)
{
    auto root = MakeRoot();
    DirectoryNodeViewModel wrapper(root);
    test::PropertyLog log(wrapper);

    // An empty directory: no children, no rows; its first refresh announces everything.
    EXPECT_TRUE(wrapper.Children().empty());
    EXPECT_TRUE(wrapper.ListRows().empty());
    wrapper.Refresh();
    // "Children" is missing here because the list read above was already empty and has not
    // changed.
    EXPECT_EQ(log.Names(), (QStringList{"TotalBytes", "TotalItems", "TotalBytesFormatted",
                                        "HasIssues", "State", "HasSubdirectories", "ListRows"}));

    log.Clear();
    wrapper.Refresh();
    EXPECT_TRUE(log.Names().isEmpty());

    root->SetState(core::ScanState::Complete);
    root->RecordIssue("/data/locked", true);
    wrapper.Refresh();
    // The state was set first and the issue recorded second, so the order of the names is the view
    // model's own. The directory's own mark does not touch its rows, so "ListRows" stays out.
    EXPECT_EQ(log.Names(), (QStringList{"HasIssues", "State"}));
    EXPECT_TRUE(wrapper.HasIssues());

    // A first subdirectory that holds nothing yet moves no total.
    log.Clear();
    root->GetOrAddSubdirectory("empty");
    wrapper.Refresh();
    EXPECT_EQ(log.Names(), (QStringList{"Children", "HasSubdirectories", "ListRows"}));
}

TEST(DirectoryNodeViewModelTest, AWrapperKeepsItsIdentityAndExpansionWhenASiblingAppears)
{
    auto root = MakeRoot();
    DirectoryNode* a = root->GetOrAddSubdirectory("a");
    a->GetOrAddSubdirectory("deep");
    DirectoryNodeViewModel wrapper(root);
    const Ptr aWrapper = wrapper.Children()[0];
    aWrapper->SetIsExpanded(true);
    const Ptr deepWrapper = aWrapper->Children()[0];
    // A first refresh announces everything, so it is done before the spies and the log are
    // attached.
    wrapper.RefreshTreeBranch();

    QSignalSpy aboutToInsert(&wrapper, &DirectoryNodeViewModel::ChildrenAboutToBeInserted);
    QSignalSpy inserted(&wrapper, &DirectoryNodeViewModel::ChildrenInserted);
    QSignalSpy removed(&wrapper, &DirectoryNodeViewModel::ChildrenAboutToBeRemoved);
    test::PropertyLog log(wrapper);
    DirectoryNode* b = root->GetOrAddSubdirectory("b");
    DirectoryNode* c = root->GetOrAddSubdirectory("c");
    wrapper.RefreshTreeBranch();

    ASSERT_EQ(wrapper.Children().size(), 3u);
    EXPECT_EQ(wrapper.Children()[0], aWrapper);
    EXPECT_TRUE(aWrapper->IsExpanded());
    EXPECT_EQ(aWrapper->Children()[0], deepWrapper);
    EXPECT_EQ(Nodes(wrapper.Children()), (std::vector<DirectoryNode*>{a, b, c}));
    // One block of two new rows, announced around the change; nothing removed.
    ASSERT_EQ(aboutToInsert.count(), 1);
    EXPECT_EQ(aboutToInsert[0], (QVariantList{1, 2}));
    EXPECT_EQ(inserted[0], (QVariantList{1, 2}));
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(log.Names().first(), QStringLiteral("Children"));
}

TEST(DirectoryNodeViewModelTest, RemovedChildrenLeaveInBlocksAndStayValidForTheirHolders)
{
    auto root = MakeRoot();
    std::vector<DirectoryNode*> nodes;
    for (const char* name : {"a", "b", "c", "d", "e"})
        nodes.push_back(root->GetOrAddSubdirectory(name));
    // Gives b a size that can still be read from its wrapper after the removal.
    AddFile(nodes[1], "f", 100);
    DirectoryNodeViewModel wrapper(root);
    // A copy of the list, whose shared pointers keep the removed wrappers alive for the checks at
    // the end.
    const std::vector<Ptr> before = wrapper.Children();

    // The list a tree model sees at each announcement: old rows before, new rows after.
    std::vector<std::pair<std::size_t, QVariantList>> seen;
    QObject::connect(&wrapper, &DirectoryNodeViewModel::ChildrenAboutToBeRemoved,
                     [&](int first, int last) {
                         seen.push_back({wrapper.Children().size(), {first, last}});
                     });
    QObject::connect(&wrapper, &DirectoryNodeViewModel::ChildrenRemoved, [&](int first, int last) {
        seen.push_back({wrapper.Children().size(), {first, last}});
    });

    ASSERT_TRUE(root->RemoveSubdirectory(nodes[1]));
    ASSERT_TRUE(root->RemoveSubdirectory(nodes[2]));
    ASSERT_TRUE(root->RemoveSubdirectory(nodes[4]));
    wrapper.Refresh();

    // Blocks leave from the end, so the positions of earlier ones still hold. Five children lose e
    // at 4, with sizes 5 and then 4 around the change. Then b and c go together as 1 to 2, with
    // sizes 4 and then 2.
    EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, QVariantList>>{
                        {5, {4, 4}}, {4, {4, 4}}, {4, {1, 2}}, {2, {1, 2}}}));
    EXPECT_EQ(Nodes(wrapper.Children()), (std::vector<DirectoryNode*>{nodes[0], nodes[3]}));
    EXPECT_EQ(wrapper.Children()[1]->Row(), 1);
    // The wrapper for d is the same object, moved from row 3 to row 1.
    EXPECT_EQ(before[3], wrapper.Children()[1]);
    // A dropped wrapper has no parent but still reads its (parked) node.
    EXPECT_EQ(before[1]->ParentViewModel(), nullptr);
    EXPECT_EQ(before[1]->TotalBytes(), 100);
    EXPECT_EQ(before[1]->FullPath(), "/data/b");
}

TEST(DirectoryNodeViewModelTest, OneRemovedAndOneAddedIsNoticedThoughTheCountIsTheSame)
{
    auto root = MakeRoot();
    DirectoryNode* a = root->GetOrAddSubdirectory("a");
    DirectoryNode* b = root->GetOrAddSubdirectory("b");
    DirectoryNodeViewModel wrapper(root);
    const Ptr bWrapper = wrapper.Children()[1];
    ASSERT_TRUE(root->RemoveSubdirectory(a));
    DirectoryNode* c = root->GetOrAddSubdirectory("c");
    wrapper.Refresh();
    // There were two children before and two after, so comparing counts alone would keep the
    // wrapper of a and miss c.
    EXPECT_EQ(Nodes(wrapper.Children()), (std::vector<DirectoryNode*>{b, c}));
    EXPECT_EQ(wrapper.Children()[0], bWrapper);
    EXPECT_EQ(bWrapper->Row(), 0);
}

TEST(DirectoryNodeViewModelTest, RefreshTreeBranchVisitsOnlyMadeWrappers)
{
    auto root = MakeRoot();
    DirectoryNode* a = root->GetOrAddSubdirectory("a");
    DirectoryNode* x = a->GetOrAddSubdirectory("x");
    x->GetOrAddSubdirectory("y");
    root->GetOrAddSubdirectory("b");
    DirectoryNodeViewModel wrapper(root);
    const Ptr aWrapper = wrapper.Children()[0];
    const Ptr xWrapper = aWrapper->Children()[0]; // made, but its own children never read
    test::PropertyLog xLog(*xWrapper);

    AddFile(x, "grown", 4096);
    // The walk goes from the root through a to x and stops there, because neither x nor b has had
    // its children read.
    wrapper.RefreshTreeBranch();
    EXPECT_EQ(xLog.Count("TotalBytes"), 1);
    EXPECT_FALSE(xWrapper->HasChildrenList());
    EXPECT_FALSE(wrapper.Children()[1]->HasChildrenList());
    // 4096 bytes divided by 1024.
    EXPECT_EQ(xWrapper->TotalBytesFormatted(), QStringLiteral("4.0 KB"));
}

TEST(DirectoryNodeViewModelTest, ListRowsAreAnnouncedWhenSizesGrowNotOnlyWhenEntriesChange)
{
    auto root = MakeRoot();
    DirectoryNode* sub = root->GetOrAddSubdirectory("sub");
    AddFile(sub, "a", 100);
    AddFile(root.get(), "top", 50);
    DirectoryNodeViewModel wrapper(root);
    // Gets the first refresh, which announces everything, out of the way before the log starts.
    wrapper.Refresh();
    ASSERT_EQ(wrapper.ListRows()[0]->SizeBytes(), 100);
    test::PropertyLog log(wrapper);

    wrapper.Refresh(); // nothing moved: no rebuild
    EXPECT_EQ(log.Count("ListRows"), 0);

    // Raises sub from 100 to 1000 bytes and, as the percentage below shows, the root from 150 to
    // 1050. The row's share becomes 100000 / 1050, about 95.2 percent.
    sub->Accumulate(900, 1); // the subdirectory grows below; the root's entries stay the same
    wrapper.Refresh();
    EXPECT_EQ(log.Count("ListRows"), 1);
    const auto rows = wrapper.ListRows();
    EXPECT_EQ(rows[0]->SizeBytes(), 1000);
    EXPECT_DOUBLE_EQ(rows[0]->PercentOfParent(), 1000 * 100.0 / 1050);

    ASSERT_TRUE(root->RemoveFile("top")); // one entry fewer: rows again, children untouched
    log.Clear();
    wrapper.Refresh();
    EXPECT_EQ(log.Count("ListRows"), 1);
    EXPECT_EQ(log.Count("Children"), 0);
}

// A subdirectory that could not be read adds no bytes and no entry: its mark alone moved.
TEST(DirectoryNodeViewModelTest, ListRowsAreAnnouncedWhenOnlyASubdirectorysIssueMarkChanged)
{
    auto root = MakeRoot();
    DirectoryNode* sub = root->GetOrAddSubdirectory("sub");
    DirectoryNodeViewModel wrapper(root);
    wrapper.Refresh();
    ASSERT_FALSE(wrapper.ListRows()[0]->HasIssues());
    test::PropertyLog log(wrapper);

    // The issue is recorded on the child, while the refresh and the log belong to the parent,
    // whose rows show the child's mark.
    sub->RecordIssue("/data/sub", true);
    wrapper.Refresh();
    EXPECT_EQ(log.Count("ListRows"), 1);
    EXPECT_TRUE(wrapper.ListRows()[0]->HasIssues());
    // The mark has not moved since the last refresh, so the count stays at one.
    wrapper.Refresh();
    EXPECT_EQ(log.Count("ListRows"), 1);
}

TEST(DirectoryNodeViewModelTest, ListRowsPutSubdirectoriesFirstLargestFirstAndStable)
{
    auto root = MakeRoot();
    // small and tie both hold 10 bytes, as x and y both hold 5 below, so each pair must keep the
    // order in which it was added.
    DirectoryNode* small = root->GetOrAddSubdirectory("small");
    DirectoryNode* big = root->GetOrAddSubdirectory("big");
    DirectoryNode* tie = root->GetOrAddSubdirectory("tie");
    AddFile(small, "f", 10);
    AddFile(big, "f", 300);
    AddFile(tie, "f", 10);
    small->RecordIssue("/data/small/locked", true);
    AddFile(root.get(), "x", 5);
    AddFile(root.get(), "huge", 1000);
    AddFile(root.get(), "y", 5);

    DirectoryNodeViewModel wrapper(root);
    const auto rows = wrapper.ListRows();
    QStringList names;
    for (const auto& row : rows)
        names << row->Name();
    // huge is the largest entry at 1000 bytes but still follows tie, since files come after all
    // subdirectories.
    EXPECT_EQ(names, (QStringList{"big", "small", "tie", "huge", "x", "y"}));

    const ListRowViewModel& bigRow = *rows[0];
    EXPECT_TRUE(bigRow.IsDirectory());
    EXPECT_EQ(bigRow.Node().get(), big);
    EXPECT_EQ(bigRow.Parent(), root);
    EXPECT_EQ(bigRow.ListItemCount(), 1);
    EXPECT_EQ(bigRow.ItemCount(), 1);
    EXPECT_TRUE(rows[1]->HasIssues());
    // The parent's total is 10 + 300 + 10 + 5 + 1000 + 5 = 1330, so big takes about 22.6 percent.
    EXPECT_DOUBLE_EQ(bigRow.PercentOfParent(), 300 * 100.0 / 1330);

    const ListRowViewModel& file = *rows[3];
    EXPECT_FALSE(file.IsDirectory());
    EXPECT_EQ(file.Node(), nullptr);
    EXPECT_EQ(file.ListItemCount(), 1);
    // A file has no item count, which differs from a count of zero, although ListItemCount gives 1
    // for it.
    EXPECT_EQ(file.ItemCount(), std::nullopt);
    EXPECT_FALSE(file.HasIssues());
    EXPECT_EQ(file.FullPath(), "/data/huge");
}

TEST(DirectoryNodeViewModelTest, ParentTotalOfAtMostOneDividesByOne)
{
    auto root = MakeRoot();
    AddFile(root.get(), "empty", 0);
    // The file is listed with 3 bytes while the root's total stays 0. Dividing by at least 1 gives
    // 3 * 100 / 1 = 300 percent, so a share can exceed 100; the empty file gives 0 instead of
    // dividing zero by zero.
    ASSERT_TRUE(root->TryAddFile({"uncounted", 3, 0}, false)); // listed, never counted
    DirectoryNodeViewModel wrapper(root);
    const auto rows = wrapper.ListRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0]->PercentOfParent(), 300.0);
    EXPECT_DOUBLE_EQ(rows[1]->PercentOfParent(), 0.0);
}

TEST(DirectoryNodeViewModelTest, PathsKeepTheNamesExactBytes)
{
    auto root = MakeRoot("/");
    // A lone \xe9 byte is not valid UTF-8, so a path that went through a QString decoded as UTF-8
    // could not be turned back into the same bytes.
    DirectoryNode* latin1 = root->GetOrAddSubdirectory("caf\xe9");
    AddFile(latin1, "r\xe9sum\xe9", 1);
    DirectoryNodeViewModel wrapper(root);
    EXPECT_EQ(wrapper.Name(), QStringLiteral("/"));
    EXPECT_EQ(wrapper.FullPath(), "/");

    const Ptr child = wrapper.Children()[0];
    // The root's path already ends in a slash, so the child's path must not gain a second one.
    EXPECT_EQ(child->FullPath(), "/caf\xe9"); // for file operations: the bytes, untouched
    // Only checked for being non-empty, which leaves open how the undecodable byte is displayed.
    EXPECT_FALSE(child->Name().isEmpty());
    EXPECT_EQ(child->ListRows()[0]->FullPath(), "/caf\xe9/r\xe9sum\xe9");
}

TEST(DirectoryNodeViewModelTest, WrappersAndRowsKeepTheirTreeAliveAfterANewScan)
{
    auto root = MakeRoot();
    AddFile(root->GetOrAddSubdirectory("a"), "f", 7);
    // Held by a shared pointer so that the test can destroy the root wrapper while its child lives
    // on.
    auto wrapper = std::make_shared<DirectoryNodeViewModel>(root);
    const Ptr child = wrapper->Children()[0];
    const auto row = wrapper->ListRows()[0];

    // The scan is replaced: its root and root wrapper are let go; the holders stay usable.
    root.reset();
    wrapper.reset();
    // The child's link to its parent reads as null once the parent wrapper is gone, rather than
    // pointing at a destroyed object.
    EXPECT_EQ(child->ParentViewModel(), nullptr);
    EXPECT_EQ(child->TotalBytes(), 7);
    // The path still begins with /data although the test has dropped its own pointer to the root.
    EXPECT_EQ(child->FullPath(), "/data/a");
    EXPECT_EQ(row->FullPath(), "/data/a");
    EXPECT_EQ(row->Node()->TotalItems(), 1);
}

} // namespace
} // namespace harkel::ui
