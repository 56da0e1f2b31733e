/*
 * Pins down how a tree of directories keeps its totals. Accumulate on one node adds to that node
 * and its ancestors, RemoveFile and RemoveSubdirectory take counted amounts off again, and Updated
 * reports the changes to subscribers. The tests build a small tree under a root without a parent,
 * change it through one node and read the effect there or at the others. They also cover repeated
 * names, names of many lengths, additions from several threads during a removal, and freeing a
 * very deep tree. Child pointers belong to the tree and are not deleted here, so the root must
 * outlive their use.
 */
#include "Core/Model/DirectoryNode.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace harkel::core {
namespace {

// Records every Updated raise of the nodes it watches, in order.
struct UpdateLog
{
    std::vector<const DirectoryNode*> raised;

    void Watch(DirectoryNode& node)
    {
        // The handler holds a pointer to this log, so the log must stay in place while a watched
        // node can still raise Updated.
        node.Updated.Subscribe([this](DirectoryNode& n) { raised.push_back(&n); });
    }
};

// The path /home/x. Members are initialised in declaration order, so root must come before home
// and home before x.
struct Chain
{
    DirectoryNode root{"/", nullptr};
    DirectoryNode* home = root.GetOrAddSubdirectory("home");
    DirectoryNode* x = home->GetOrAddSubdirectory("x");
};

TEST(DirectoryNodeTest, NewNodeIsEmptyAndPending)
{
    DirectoryNode root("/data/", nullptr);
    EXPECT_EQ(root.TotalBytes(), 0);
    EXPECT_EQ(root.TotalItems(), 0);
    EXPECT_EQ(root.State(), ScanState::Pending);
    // No issue list exists before the first RecordIssue, so a caller has to check for null.
    EXPECT_EQ(root.Issues(), nullptr);
    EXPECT_TRUE(root.Files().empty());
    EXPECT_TRUE(root.Subdirectories().empty());
    EXPECT_EQ(root.FullPath(), "/data/");
}

TEST(DirectoryNodeTest, FullPathJoinsNamesWithoutDoubledSeparators)
{
    Chain chain;
    // The root's name already ends in a separator, so none is added after it: "/" and "home" give
    // "/home", then "/home/x".
    EXPECT_EQ(chain.x->FullPath(), "/home/x");

    DirectoryNode data("/data/", nullptr);
    EXPECT_EQ(data.GetOrAddSubdirectory("a")->FullPath(), "/data/a");

    // Without a trailing separator one is put in, and a relative root keeps the whole path
    // relative.
    DirectoryNode relative("rel", nullptr);
    EXPECT_EQ(relative.GetOrAddSubdirectory("b")->FullPath(), "rel/b");
}

TEST(DirectoryNodeTest, AccumulateAddsToEveryAncestorAndRaisesBottomUp)
{
    Chain chain;
    UpdateLog log;
    log.Watch(chain.root);
    log.Watch(*chain.home);
    log.Watch(*chain.x);

    chain.x->Accumulate(100, 1);
    for (const DirectoryNode* n : {&chain.root, chain.home, chain.x}) {
        EXPECT_EQ(n->TotalBytes(), 100);
        EXPECT_EQ(n->TotalItems(), 1);
    }
    // Each node raises once, the changed node first and the root last.
    std::vector<const DirectoryNode*> expected{chain.x, chain.home, &chain.root};
    EXPECT_EQ(log.raised, expected);

    log.raised.clear();
    chain.x->Accumulate(0, 0); // no deltas still raises once per node
    EXPECT_EQ(log.raised, expected);
}

TEST(DirectoryNodeTest, ThrowingHandlerStopsTheWalkAndReachesTheCaller)
{
    Chain chain;
    chain.home->Updated.Subscribe([](DirectoryNode&) { throw std::runtime_error("boom"); });
    // A node adds to its totals before it raises Updated, and nothing is rolled back. So x and
    // home already hold the 10 bytes when the handler on home throws, while root, next in the
    // walk, still has 0.
    EXPECT_THROW(chain.x->Accumulate(10, 1), std::runtime_error);
    EXPECT_EQ(chain.x->TotalBytes(), 10);
    EXPECT_EQ(chain.home->TotalBytes(), 10);
    EXPECT_EQ(chain.root.TotalBytes(), 0);
}

TEST(DirectoryNodeTest, RemoveFileTakesOffWhatWasCounted)
{
    Chain chain;
    // The second argument gives positions in the batch of files that are not counted: 2 is "link".
    // AddFiles leaves the totals alone, which is why Accumulate follows.
    chain.x->AddFiles({{"empty", 0, 0}, {"big", 4096, 0}, {"link", 4096, 0}},
                      std::array<std::size_t, 1>{2});
    chain.x->Accumulate(4096, 1); // what a scan counts: "big" only

    UpdateLog log;
    log.Watch(chain.root);

    EXPECT_TRUE(chain.x->RemoveFile("empty"));
    EXPECT_EQ(chain.root.TotalBytes(), 4096);
    EXPECT_EQ(log.raised.size(), 1u) << "an empty file's removal still raises Updated";

    EXPECT_TRUE(chain.x->RemoveFile("link")); // a hard link counted elsewhere: nothing taken off
    EXPECT_EQ(chain.root.TotalBytes(), 4096);
    EXPECT_EQ(chain.root.TotalItems(), 1);

    // Only now do the totals change: 4096 - 4096 bytes and 1 - 1 items, at x and at both
    // ancestors.
    EXPECT_TRUE(chain.x->RemoveFile("big"));
    for (const DirectoryNode* n : {&chain.root, chain.home, chain.x}) {
        EXPECT_EQ(n->TotalBytes(), 0);
        EXPECT_EQ(n->TotalItems(), 0);
    }

    log.raised.clear();
    // The name is gone, so nothing is taken off a second time and no handler runs.
    EXPECT_FALSE(chain.x->RemoveFile("big"));
    EXPECT_TRUE(log.raised.empty());
}

TEST(DirectoryNodeTest, AddFilesKeepsTheFirstEntryOfEachName)
{
    DirectoryNode node("/", nullptr);
    // The result is the number of entries stored: the second "a" is dropped and the first keeps
    // its size of 5.
    EXPECT_EQ(node.AddFiles({{"a", 5, 1}, {"b", 1, 1}, {"a", 7, 2}}), 2u);
    EXPECT_EQ(node.AddFiles({{"b", 9, 9}, {"c", 3, 3}}), 1u);
    EXPECT_FALSE(node.TryAddFile({"c", 8, 8}));
    EXPECT_TRUE(node.TryAddFile({"d", 8, 8}));
    EXPECT_EQ(node.FindFile("a")->SizeBytes, 5);
    EXPECT_EQ(node.FindFile("b")->SizeBytes, 1);
    EXPECT_EQ(node.FileCount(), 4u);

    // A big listing with every name twice, and names already stored.
    std::vector<FileEntry> batch;
    // Sizes tell the rounds apart: 1 in the first, 11 in the second. Finding 1 for "n4999" shows
    // that the earlier entry won.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5000; ++i)
            batch.push_back({"n" + std::to_string(i), round * 10 + 1, 0});
    }
    batch.push_back({"a", 99, 0});
    // Of 10001 entries, 5000 repeat a name in the batch and "a" is already stored, so 5000 are
    // added to the 4 there before.
    EXPECT_EQ(node.AddFiles(std::move(batch)), 5000u);
    EXPECT_EQ(node.FileCount(), 5004u);
    EXPECT_EQ(node.FindFile("n4999")->SizeBytes, 1);
    EXPECT_EQ(node.FindFile("a")->SizeBytes, 5);
}

TEST(DirectoryNodeTest, FreshListingsKeepOneEntryPerName)
{
    // Small listings are checked pair by pair, large ones through an index; names inline and
    // past the inline limit, differing only in their last byte or in length.
    const std::string longName(40, 'x');
    const std::vector<std::vector<std::string>> listings = {
        {"a", "b", "a"},
        {longName, longName + "y", longName, "x"},
        {"abcdefghijklmno", "abcdefghijklmnp", "abcdefghijklmno", "abcdefghijklmnop"},
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "3", longName, longName},
    };
    for (const std::vector<std::string>& names : listings) {
        SCOPED_TRACE(names.front());
        const std::set<std::string> distinct(names.begin(), names.end());
        DirectoryNode node("/", nullptr);
        std::vector<FileEntry> files;
        // The size is the position plus one, so it later shows which of several equal names was
        // kept.
        for (std::size_t i = 0; i < names.size(); ++i)
            files.push_back({names[i], static_cast<std::int64_t>(i + 1), 0});
        EXPECT_EQ(node.AddFiles(std::move(files)), distinct.size());
        EXPECT_EQ(node.FileCount(), distinct.size());

        // One pointer comes back for each name asked for, in the same order, with repeats giving
        // the same node.
        const std::vector<DirectoryNode*> made = node.GetOrAddSubdirectories(names);
        ASSERT_EQ(made.size(), names.size());
        EXPECT_EQ(node.SubdirectoryCount(), distinct.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Position of the name's first occurrence. In "a", "b", "a" the last entry has first =
            // 0, so the stored size must be 1 and made[2] must equal made[0].
            const auto first = static_cast<std::size_t>(
                std::find(names.begin(), names.end(), names[i]) - names.begin());
            EXPECT_EQ(node.FindFile(names[i])->SizeBytes, static_cast<std::int64_t>(first + 1));
            EXPECT_EQ(made[i], made[first]);
            EXPECT_EQ(made[i]->Name(), names[i]);
        }
    }
}

TEST(DirectoryNodeTest, NamesOfEveryLengthSurviveGrowthRemovalAndSnapshots)
{
    // Names around the inline limit and far past it; enough files that the record array moves
    // many times and the long names span arena blocks.
    DirectoryNode node("/", nullptr);
    std::set<std::string> expected;
    for (int i = 0; i < 30000; ++i) {
        std::string name = std::to_string(i);
        // Every fourth name is cut or padded to 1, 5, 9 or 13 characters, the others to 41 up to
        // 70. The number added afterwards keeps the names distinct: 16 becomes "1" and then "116".
        name.resize(static_cast<std::size_t>(1 + (i % 4 == 0 ? i % 16 : 40 + i % 30)), '-');
        name += std::to_string(i);
        ASSERT_TRUE(node.TryAddFile({name, i, i}));
        expected.insert(name);
    }
    // Removal goes by sorted name, not by order of insertion, so the gaps fall in scattered places
    // among the records.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(node.RemoveFile(*expected.begin()));
        expected.erase(expected.begin());
    }

    // Sets are compared because the order in which files are listed is not part of what is
    // checked.
    std::set<std::string> snapshot;
    for (const FileEntry& file : node.Files())
        snapshot.insert(file.Name);
    EXPECT_EQ(snapshot, expected);
    std::set<std::string> visited;
    node.VisitFiles([&](const FileView& file) { visited.emplace(file.Name); });
    EXPECT_EQ(visited, expected);
    const std::string& last = *expected.rbegin();
    ASSERT_TRUE(node.FindFile(last));
    EXPECT_EQ(node.FindFile(last)->Name, last);
}

TEST(DirectoryNodeTest, FileAndSubdirectoryOfOneNameCoexist)
{
    DirectoryNode node("/", nullptr);
    EXPECT_TRUE(node.TryAddFile({"same", 1, 0}));
    DirectoryNode* child = node.GetOrAddSubdirectory("same");
    EXPECT_EQ(node.GetOrAddSubdirectory("same"), child);
    // Results follow the order of the request, mixing the newly made "other" with the existing
    // "same".
    const auto made = node.GetOrAddSubdirectories({"other", "same"});
    EXPECT_EQ(made, (std::vector<DirectoryNode*>{node.FindSubdirectory("other"), child}));
    EXPECT_EQ(node.FileCount(), 1u);
    EXPECT_EQ(node.SubdirectoryCount(), 2u);
}

TEST(DirectoryNodeTest, RemoveSubdirectoryNeedsTheMappedChildItself)
{
    Chain chain;
    chain.x->Accumulate(300, 3);
    chain.home->GetOrAddSubdirectory("y")->Accumulate(50, 1);

    // It has the right name and parent, but constructing a node does not enter it in its parent.
    // Removal goes by the node's identity, not by its name.
    DirectoryNode impostor("x", chain.home);
    EXPECT_FALSE(chain.home->RemoveSubdirectory(&impostor));
    EXPECT_EQ(chain.root.TotalBytes(), 350);

    // Takes x's 300 bytes and 3 items off home and root: 350 - 300 leaves 50, and 4 - 3 leaves 1.
    EXPECT_TRUE(chain.home->RemoveSubdirectory(chain.x));
    EXPECT_EQ(chain.home->TotalBytes(), 50);
    EXPECT_EQ(chain.root.TotalItems(), 1);
    EXPECT_EQ(chain.home->FindSubdirectory("x"), nullptr);
    // The removed node stays valid and keeps its own totals and parent.
    EXPECT_EQ(chain.x->TotalBytes(), 300);
    // Parent stays set after removal, so IsDetached, not a null parent, tells that a node has left
    // the tree.
    EXPECT_EQ(chain.x->Parent(), chain.home);
    EXPECT_TRUE(chain.x->IsDetached());
    EXPECT_FALSE(chain.home->RemoveSubdirectory(chain.x));
}

TEST(DirectoryNodeTest, RemovedSubtreeNoLongerAddsToFormerAncestors)
{
    Chain chain;
    DirectoryNode* deep = chain.x->GetOrAddSubdirectory("deep");
    deep->Accumulate(10, 1);
    // Takes the first 10 bytes off home and root. Later additions climb from deep to x and stop
    // there, so those two reach 10 + 1000 while home stays at 0.
    ASSERT_TRUE(chain.home->RemoveSubdirectory(chain.x));

    deep->Accumulate(1000, 5); // a scan still walking the removed folder
    EXPECT_EQ(deep->TotalBytes(), 1010);
    EXPECT_EQ(chain.x->TotalBytes(), 1010);
    EXPECT_EQ(chain.home->TotalBytes(), 0);
    EXPECT_EQ(chain.root.TotalBytes(), 0);
}

TEST(DirectoryNodeTest, ConcurrentAdditionsAndRemovalKeepTotalsExact)
{
    // Workers keep adding below two folders while one of them is removed: the root must end
    // with exactly what the surviving folder received.
    DirectoryNode root("/", nullptr);
    DirectoryNode* keep = root.GetOrAddSubdirectory("keep");
    DirectoryNode* drop = root.GetOrAddSubdirectory("drop");
    std::vector<DirectoryNode*> keepLeaves;
    std::vector<DirectoryNode*> dropLeaves;
    for (int i = 0; i < 4; ++i) {
        keepLeaves.push_back(keep->GetOrAddSubdirectory("k" + std::to_string(i)));
        dropLeaves.push_back(drop->GetOrAddSubdirectory("d" + std::to_string(i)));
    }

    constexpr int Rounds = 2000;
    std::vector<std::jthread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&, i] {
            for (int r = 0; r < Rounds; ++r) {
                keepLeaves[i]->Accumulate(3, 1);
                dropLeaves[i]->Accumulate(7, 1);
            }
        });
    }
    // Gives the workers a chance to start, so that the removal may fall among their additions. The
    // totals must come out the same whenever it happens.
    std::this_thread::yield();
    EXPECT_TRUE(root.RemoveSubdirectory(drop));
    // Destroying the jthreads joins them; the totals are final only after that.
    workers.clear();

    // Root keeps 4 * 2000 * 3 = 24000 bytes. What drop had passed up was taken off at its removal,
    // and later additions end at drop, which still holds all of its own 56000.
    EXPECT_EQ(root.TotalBytes(), 4 * Rounds * 3);
    EXPECT_EQ(root.TotalItems(), 4 * Rounds);
    EXPECT_EQ(drop->TotalBytes(), 4 * Rounds * 7);
}

TEST(DirectoryNodeTest, RecordIssueCreatesTheListOnce)
{
    DirectoryNode node("/", nullptr);
    node.RecordIssue("/a", true);
    ScanIssues* issues = node.Issues();
    ASSERT_NE(issues, nullptr);
    // The same path counts again, and a later false does not clear the denied flag. The list stays
    // at the same address.
    node.RecordIssue("/a", false);
    EXPECT_EQ(node.Issues(), issues);
    EXPECT_EQ(issues->Count(), 2);
    EXPECT_TRUE(issues->HasPermissionDenied());
}

TEST(DirectoryNodeTest, DeepTreeIsFreedWithoutRecursion)
{
    auto root = std::make_unique<DirectoryNode>("/", nullptr);
    DirectoryNode* n = root.get();
    // Each pass steps down into the child just made, giving a single chain 200000 levels deep.
    for (int i = 0; i < 200000; ++i)
        n = n->GetOrAddSubdirectory("d");
    root.reset(); // would overflow the stack if destruction recursed
    SUCCEED();
}

} // namespace
} // namespace harkel::core
