/*
 * Checks the treemap view model on small in-memory directory trees, with no scan behind them. Each
 * test sets properties or runs the drill command, then reads back the state, the property names a
 * log recorded, or the nodes a callback received. The log compares as an ordered list, so both the
 * set of announcements and their sequence are pinned.
 */
#include "UI/ViewModels/TreemapViewModel.h"

#include "Core/Model/DirectoryNode.h"
#include "Support/Qt/ViewModelTestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

using core::DirectoryNode;
using NodePtr = TreemapViewModel::NodePtr;

TEST(TreemapViewModelTest, BreadcrumbRunsFromTheScanRootToTheCurrentRoot)
{
    auto root = std::make_shared<DirectoryNode>("/", nullptr);
    DirectoryNode* usr = root->GetOrAddSubdirectory("usr");
    DirectoryNode* share = usr->GetOrAddSubdirectory("share");
    TreemapViewModel treemap(nullptr);
    EXPECT_TRUE(treemap.BreadcrumbSegments().empty());

    treemap.SetCurrentRoot(std::make_shared<DirectoryNodeViewModel>(root));
    auto segments = treemap.BreadcrumbSegments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].Name, QStringLiteral("/"));

    // The pointer shares ownership of the root while pointing at the nested node, so the whole
    // tree stays alive. The trail then has three segments: "/", "usr", "share".
    treemap.SetCurrentRoot(std::make_shared<DirectoryNodeViewModel>(NodePtr(root, share)));
    segments = treemap.BreadcrumbSegments();
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[1], (BreadcrumbSegment{QStringLiteral("usr"), NodePtr(root, usr)}));
    EXPECT_EQ(segments[2].Node.get(), share);
    EXPECT_EQ(segments[2].ToString(),
              QStringLiteral("BreadcrumbSegment { Name = share, Node = /usr/share }"));

    // Equal by name and node identity; hashes agree.
    const BreadcrumbSegment again{QStringLiteral("usr"), NodePtr(root, usr)};
    // Keeps the name "usr" but points at another node, so only node identity can make the two
    // unequal.
    const BreadcrumbSegment otherNode{QStringLiteral("usr"), NodePtr(root, share)};
    EXPECT_EQ(qHash(again), qHash(segments[1]));
    EXPECT_FALSE(again == otherNode);
    // Three go in and two remain: the first two collapse into one.
    EXPECT_EQ((QSet<BreadcrumbSegment>{again, segments[1], otherNode}).size(), 2);
}

TEST(TreemapViewModelTest, ANewRootClearsTheOutlineAndTheSameRootKeepsIt)
{
    auto root = std::make_shared<DirectoryNode>("/data", nullptr);
    DirectoryNode* a = root->GetOrAddSubdirectory("a");
    TreemapViewModel treemap(nullptr);
    auto rootWrapper = std::make_shared<DirectoryNodeViewModel>(root);
    treemap.SetCurrentRoot(rootWrapper);
    treemap.SetHighlightedNode(NodePtr(root, a));
    // Attached after the setup, so the first root and the highlight leave no entries in it.
    test::PropertyLog log(treemap);

    treemap.SetCurrentRoot(rootWrapper);
    EXPECT_TRUE(log.Names().isEmpty());
    EXPECT_EQ(treemap.HighlightedNode().get(), a);

    treemap.SetCurrentRoot(std::make_shared<DirectoryNodeViewModel>(NodePtr(root, a)));
    EXPECT_EQ(log.Names(), (QStringList{"CurrentRoot", "BreadcrumbSegments", "HighlightedNode"}));
    EXPECT_EQ(treemap.HighlightedNode(), nullptr);
}

TEST(TreemapViewModelTest, NumbersAnnounceOnlyRealChanges)
{
    TreemapViewModel treemap(nullptr);
    test::PropertyLog log(treemap);
    treemap.SetScanGeneration(41);
    // Drops the announcement of 41, leaving 42 as a change from a known value.
    log.Clear();
    treemap.SetScanGeneration(42);
    // Both sizes start out absent, so setting them to absent again announces nothing.
    treemap.SetFreeSpaceBytes(std::nullopt);
    treemap.SetDriveTotalBytes(std::nullopt);
    EXPECT_EQ(log.Names(), QStringList{"ScanGeneration"});
    // Zero is a real value, distinct from absent, so it is announced.
    treemap.SetFreeSpaceBytes(0);
    treemap.SetDriveTotalBytes(100);
    EXPECT_EQ(log.Names(), (QStringList{"ScanGeneration", "FreeSpaceBytes", "DriveTotalBytes"}));
}

TEST(TreemapViewModelTest, DrillRunsTheCallbackWithItsParameter)
{
    auto root = std::make_shared<DirectoryNode>("/data", nullptr);
    std::vector<DirectoryNode*> drilled;
    // The callback captures the vector by reference, so the vector is declared first and outlives
    // the view model.
    TreemapViewModel treemap([&](const NodePtr& node) { drilled.push_back(node.get()); });
    treemap.DrillToCommand()->Execute(root);
    treemap.DrillToCommand()->Execute(QVariant::fromValue(root)); // as the breadcrumb binds it
    // Without a parameter the callback still runs and receives a null node.
    treemap.DrillToCommand()->Execute();
    EXPECT_EQ(drilled, (std::vector<DirectoryNode*>{root.get(), root.get(), nullptr}));
    EXPECT_TRUE(treemap.DrillToCommand()->CanExecute());
}

} // namespace
} // namespace harkel::ui
