// Scans of real trees on disk, made at test time.
#include "Core/Platform/VolumeIdResolver.h"
#include "Core/Scanning/RealFileSystem.h"
#include "Core/Scanning/ScanSession.h"
#include "Support/ChildProcess.h"
#include "Support/ScanTestHelpers.h"
#include "Support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace harkel::core {
namespace {

using test::ChildProcess;
using test::ScanTestHelpers;
using test::TempDir;

std::int64_t Allocated(const std::filesystem::path& path)
{
    struct stat st = {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

// The session ends with this call, so callers reach the tree through the Root of the result.
ScanResult ScanDisk(const std::string& root, ScanOptions options)
{
    ScanSession session(root, std::make_shared<RealFileSystem>(), std::move(options),
                        VolumeIdResolver::Resolve(root));
    return ScanTestHelpers::Run(session);
}

// A set, so that the comparison does not depend on the order in which nodes are visited.
std::set<std::string> NodePaths(const DirectoryNode& root)
{
    std::set<std::string> paths;
    for (const DirectoryNode* node : ScanTestHelpers::Nodes(root))
        paths.insert(node->FullPath());
    return paths;
}

TEST(ScanSessionDiskTest, SymbolicLinksAreEnteredOnlyWhenFollowedAndNeverInCircles)
{
    TempDir dir;
    const auto f = dir.WriteFile("a/f", "f");
    const auto g = dir.WriteFile("b/g", "g");
    const auto h = dir.WriteFile("a/h", "hard");
    dir.MakeHardLink("a/h", "b/h-too");
    dir.MakeSymlink("../b", "a/to-b");
    dir.MakeSymlink("f", "a/to-file");
    dir.MakeSymlink("..", "b/up");  // back to the root
    dir.MakeSymlink(".", "b/self"); // back to itself
    const std::string root = dir.PathString();
    // Some file systems keep a short link target in the inode, which leaves the link with no
    // blocks. The expected item count therefore includes this link only when it has an allocation.
    const std::int64_t toFile = Allocated(dir.Path() / "a/to-file");

    // Unfollowed, the items are f, g and h, with h and h-too being one file. Followed, g is met
    // again below a/to-b, which makes four. The links up and self lead back to a folder already on
    // their own chain and are not entered, yet b may be entered by two separate routes. The
    // expected totals hold no term for links to directories.
    const struct
    {
        bool follow;
        std::set<std::string> nodes;
        std::int64_t bytes;
        std::int64_t items;
    } cases[] = {
        {false,
         {root, root + "/a", root + "/b"},
         Allocated(f) + Allocated(g) + Allocated(h) + toFile,
         3 + (toFile > 0 ? 1 : 0)},
        // b is entered twice: as itself and through a/to-b; the hard link still counts once.
        {true,
         {root, root + "/a", root + "/a/to-b", root + "/b"},
         Allocated(f) + 2 * Allocated(g) + Allocated(h) + toFile,
         4 + (toFile > 0 ? 1 : 0)},
    };
    for (const auto& c : cases) {
        ScanOptions options;
        // With several workers a and b may be listed in either order, and the hard link must still
        // count once.
        options.WorkerCount = 3;
        options.FollowSymlinks = c.follow;
        ScanSession session(root, std::make_shared<RealFileSystem>(), options,
                            VolumeIdResolver::Resolve(root));
        const ScanResult result = ScanTestHelpers::Run(session);
        EXPECT_EQ(result.FinalState, ScanState::Complete);
        EXPECT_EQ(result.InaccessibleDirectoryCount, 0) << c.follow;
        EXPECT_EQ(NodePaths(*session.Root()), c.nodes) << "follow=" << c.follow;
        EXPECT_EQ(session.Root()->TotalBytes(), c.bytes) << "follow=" << c.follow;
        EXPECT_EQ(session.Root()->TotalItems(), c.items) << "follow=" << c.follow;
        // The link is kept in the tree even when it has no bytes and is not counted as an item.
        EXPECT_TRUE(session.Root()->FindSubdirectory("a")->FindFile("to-file"));
    }
}

// A root given through a link is recorded as the folder the scan listed, so that a delete can
// tell whether the path still leads there; a root that could not be listed records nothing.
TEST(ScanSessionDiskTest, RecordsTheIdentityOfTheFolderListedAsTheRoot)
{
    TempDir dir;
    const auto real = dir.MakeDir("real");
    dir.MakeSymlink("real", "link");
    struct stat st = {};
    // stat follows links, and the path is the real folder, so this is the identity the scan must
    // report although it was given the link.
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    const ScanResult listed = ScanDisk(dir.PathString() + "/link", ScanOptions::Default());
    EXPECT_EQ(listed.Root->ListedRootIdentity(),
              (DirectoryIdentity{static_cast<std::int64_t>(st.st_dev),
                                 static_cast<std::int64_t>(st.st_ino)}));
    const ScanResult missing = ScanDisk(dir.PathString() + "/gone", ScanOptions::Default());
    EXPECT_EQ(missing.Root->ListedRootIdentity(), std::nullopt);
}

TEST(ScanSessionDiskTest, UnreadableDirectoriesAreReportedAsPermissionDenied)
{
    TempDir dir;
    // The unprivileged child has to list this folder, so that only "locked" turns it away.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    const auto open = dir.WriteFile("open/f", "x");
    const auto locked = dir.MakeDir("locked");
    dir.WriteFile("locked/secret", "x");
    // Done after the file inside exists, since creating it needs these rights.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const std::string root = dir.PathString();

    // Both scans run in the child, where root rights are gone and the permission bits take effect.
    // What they found is packed into one line of text, because the parent cannot see the child's
    // objects.
    const auto report = ChildProcess::Run([&]() -> std::string {
        if (!ChildProcess::DropToUnprivilegedUser())
            return "skip";
        // This scan starts above the locked folder, the second one at the locked folder itself.
        // The two differ in where the error must appear: on a node below the root, or on the root.
        ScanSession below(root, std::make_shared<RealFileSystem>(), std::nullopt,
                          VolumeIdResolver::Resolve(root));
        const ScanResult first = ScanTestHelpers::Run(below);
        const DirectoryNode* node = below.Root()->FindSubdirectory("locked");
        // Guards against a missing node, so that the report says "node=none" and the child does
        // not crash.
        const ScanIssues* issues = node ? node->Issues() : nullptr;
        const ScanResult second = ScanDisk(locked.string(), ScanOptions());
        std::string text;
        text += ToString(first.FinalState);
        text += " count=" + std::to_string(first.InaccessibleDirectoryCount);
        text += first.ContainsPermissionDenied ? " denied" : " -";
        text += std::string(" node=") + (node ? ToString(node->State()) : "none");
        text += issues && issues->HasPermissionDenied() ? " node-denied" : " -";
        text += " bytes=" + std::to_string(below.Root()->TotalBytes());
        text += " | root=" + std::string(ToString(second.Root->State()));
        text += " count=" + std::to_string(second.InaccessibleDirectoryCount);
        text += second.ContainsPermissionDenied ? " denied" : " -";
        return text;
    });
    ASSERT_TRUE(report);
    if (*report == "skip")
        GTEST_SKIP() << "could not drop root rights to test unreadable directories";
    // One unreadable folder leaves the first scan Complete, with a count of 1 and the error on its
    // node. The bytes are those of open/f alone, as nothing inside "locked" can be seen. In the
    // second scan the root itself is in Error and is counted as well.
    EXPECT_EQ(*report, "Complete count=1 denied node=Error node-denied bytes=" +
                           std::to_string(Allocated(open)) + " | root=Error count=1 denied");
}

// m: another file system (a tmpfs); b: a bind mount of src, on the device of its parent, a mount
// all the same. Each is left out when excluded (by its exact path) or when the scan keeps to one
// file system; an excluded path is left out even when it is a plain folder.
TEST(ScanSessionDiskTest, MountsBelowTheRootFollowTheBoundaryRules)
{
    TempDir dir;
    const auto mountPoint = dir.MakeDir("m");
    dir.WriteFile("top", "t");
    dir.WriteFile("src/f", std::string(5000, 'f'));
    const std::string root = dir.PathString();
    const std::string mount = mountPoint.string();
    const std::string bound = dir.MakeDir("b").string();
    const std::string source = (dir.Path() / "src").string();

    // Mounting happens in the child, so that the mounts stay out of the test process.
    const auto report = ChildProcess::Run([&]() -> std::string {
        // The bind mount is tried only once the private tmpfs mount has succeeded.
        if (!ChildProcess::MountTmpfsPrivately(mount) ||
            ::mount(source.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return "skip";
        // If open fails it returns -1, and close then fails too, so one check covers both calls.
        if (::close(::open((mount + "/inside").c_str(), O_WRONLY | O_CREAT, 0644)) != 0)
            return "cannot write to the mount";
        // These values stay when the listing lacks the entry, which makes that visible in the
        // report.
        std::string m = "m:none";
        std::string b = " b:none";
        const DirectoryListing listing = RealFileSystem().List(root);
        for (const ListedDirectory& d : listing.Directories()) {
            if (d.Name == "m")
                m = d.VolumeId != VolumeIdResolver::Resolve(root) ? "m:own-volume" : "m:same";
            // The bind mount has the same device as its parent, so VolumeId cannot give it away;
            // only IsMountPoint can.
            if (d.Name == "b")
                b = d.VolumeId == VolumeIdResolver::Resolve(root) && d.IsMountPoint
                        ? " b:mount-on-same-volume"
                        : " b:other";
        }
        std::string text = m + b;
        // The exclusions cover an exact match, a trailing slash, a different letter case, the bind
        // mount and a plain folder. The order matters, since each case adds one group to the
        // report that is compared at the end.
        const struct
        {
            bool cross;
            std::vector<std::string> excluded;
        } cases[] = {
            {true, {}},
            {false, {}},
            {true, {mount}},
            {true, {mount + "/"}},
            {true, {root + "/M"}},
            {true, {bound}},
            {true, {root + "/src"}},
        };
        for (const auto& c : cases) {
            ScanOptions options;
            options.CrossFilesystemBoundaries = c.cross;
            options.ExcludedMountPaths = c.excluded;
            ScanSession session(root, std::make_shared<RealFileSystem>(), options,
                                VolumeIdResolver::Resolve(root));
            ScanTestHelpers::Run(session);
            text += ' ';
            // Adds three characters for each case: the first letter of a folder present in the
            // tree, or '-' for one left out.
            for (const char* name : {"m", "b", "src"})
                text += session.Root()->FindSubdirectory(name) ? name[0] : '-';
        }
        return text;
    });
    ASSERT_TRUE(report);
    if (*report == "skip")
        GTEST_SKIP() << "needs root: this machine allows no private mount namespace with mounts";
    // After the two listing results come the seven cases in order. "--s" is the scan that keeps to
    // one file system and so loses both mounts. "-bs" excludes m by its exact path, while the
    // trailing slash and the capital M exclude nothing and give "mbs". "m-s" and "mb-" leave out
    // the bind mount and the plain folder.
    EXPECT_EQ(*report, "m:own-volume b:mount-on-same-volume mbs --s -bs mbs mbs m-s mb-");
}

TEST(ScanSessionDiskTest, HostileTreeIsCountedCompletely)
{
    TempDir dir;
    std::int64_t bytes = 0;
    std::int64_t items = 0;
    std::set<std::string> nodes{dir.PathString()};
    // Adds to the expected totals as it creates each file. Its ASSERTs leave only the lambda, so
    // the test itself goes on after a failure.
    auto write = [&](const std::filesystem::path& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::fsync(fd); // allocated now, as the scan will see it
        ::close(fd);
        bytes += Allocated(path);
        ++items;
    };

    // Many entries in one directory: several reads of the directory.
    const auto crowd = dir.MakeDir("crowd");
    nodes.insert(crowd.string());
    // These entries are empty and add nothing to the expected bytes or items. They count only in
    // the number of files of this folder.
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(::close(::open((crowd / ("entry-" + std::to_string(i))).c_str(),
                                 O_WRONLY | O_CREAT, 0644)),
                  0);
    write(crowd / "one-with-bytes");

    // Names that are not text.
    const std::string odd = "line\nbreak \xff\xfe\x80 tab\t";
    const auto oddDir = dir.MakeDir(odd);
    nodes.insert(oddDir.string());
    write(oddDir / odd);

    // Things that must never be opened.
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0644), 0);
    // Creating a device node takes the CAP_MKNOD privilege, so the test can pass this point only
    // with it.
    ASSERT_EQ(::mknod((dir.Path() / "null-device").c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);

    // Deeper than PATH_MAX.
    const std::string name(250, 'n');
    // Works down through descriptors, as the full path grows too long for one system call: 24
    // levels of 251 bytes make 6024, above the 4096 of PATH_MAX.
    int fd = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    std::string deepPath = dir.PathString();
    for (int level = 0; level < 24; ++level) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        deepPath += "/" + name;
        nodes.insert(deepPath);
    }
    const int leaf = ::openat(fd, "leaf", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(leaf, "x", 1), 1);
    ::fsync(leaf);
    struct stat st = {};
    ::fstat(leaf, &st);
    ::close(leaf);
    ::close(fd);
    // Taken from fstat on the open file, because the leaf's full path is too long for the lstat in
    // Allocated.
    bytes += static_cast<std::int64_t>(st.st_blocks) * 512;
    ++items;
    ASSERT_GT(deepPath.size(), static_cast<std::size_t>(PATH_MAX));

    ScanOptions options;
    options.WorkerCount = 4;
    ScanSession session(dir.PathString(), std::make_shared<RealFileSystem>(), options,
                        VolumeIdResolver::Resolve(dir.PathString()));
    const ScanResult result = ScanTestHelpers::Run(session);

    EXPECT_EQ(result.FinalState, ScanState::Complete);
    EXPECT_EQ(result.InaccessibleDirectoryCount, 0);
    // There are 27 nodes: the root, crowd, the oddly named folder and the 24 deep levels.
    EXPECT_EQ(NodePaths(*session.Root()), nodes);
    EXPECT_EQ(session.Root()->TotalBytes(), bytes);
    // Three items: one file in crowd, one in the oddly named folder and the deep leaf. The empty
    // entries, the FIFO and the device have no blocks and are not counted.
    EXPECT_EQ(session.Root()->TotalItems(), items);
    // The 20000 empty entries and the one with bytes.
    EXPECT_EQ(session.Root()->FindSubdirectory("crowd")->FileCount(), 20001u);
    EXPECT_TRUE(session.Root()->FindSubdirectory(odd)->FindFile(odd)) << "names kept as bytes";
    EXPECT_TRUE(session.Root()->FindFile("fifo"));
}

// Lists through RealFileSystem, first running a change on disk when the scan reaches one path.
class ChangingFileSystem final : public IFileSystem
{
public:
    ChangingFileSystem(std::string trigger, std::function<void()> change)
        : m_trigger(std::move(trigger)), m_change(std::move(change))
    {}

    // Does not run the change; only ListInto does.
    DirectoryListing List(const std::string& path) const override { return m_real.List(path); }
    // By the time a path arrives here its parent has been listed, so the change falls between the
    // folder being seen and being opened. The expected identity is passed on untouched, which
    // leaves the decision to the real file system. The change runs each time the trigger path is
    // listed.
    void ListInto(const std::string& path, const std::optional<ExpectedDirectory>& expected,
                  ListingSink& sink) const override
    {
        if (path == m_trigger)
            m_change();
        m_real.ListInto(path, expected, sink);
    }

private:
    RealFileSystem m_real;
    std::string m_trigger;
    std::function<void()> m_change;
};

// A folder replaced after its parent was listed (by a link to a folder outside, by another
// folder, or through a folder above it) is recorded as an issue and not entered.
TEST(ScanSessionDiskTest, AFolderSwappedAfterItsParentWasListedIsNotEntered)
{
    namespace fs = std::filesystem;
    // The refused path is also the trigger, so the swap happens right before that folder is
    // listed. Only a/b/inside can count as an item, which leaves 0 when a or a/b is refused.
    const struct
    {
        const char* name;
        bool follow;
        const char* refused; // below the root
        std::int64_t items;  // counted: a/b/inside, unless a or a/b was refused
        std::function<void(const fs::path& root, const fs::path& outside)> swap;
    } cases[] = {
        {"folder for a link", false, "a", 0,
         [](const fs::path& root, const fs::path& outside) {
             fs::rename(root / "a", root / "a-old");
             fs::create_directory_symlink(outside, root / "a");
         }},
        {"folder for another folder", false, "a", 0,
         [](const fs::path& root, const fs::path& outside) {
             // What now stands at the path is a real folder, not a link, so turning away links
             // would not be enough. Only its identity differs from what the parent's listing saw.
             fs::rename(root / "a", root / "a-old");
             fs::rename(outside, root / "a");
         }},
        {"a folder above for a link", false, "a/b", 0,
         [](const fs::path& root, const fs::path& outside) {
             // The last part of a/b is a real folder outside the root; the link sits one level
             // above it. Checking only the last part for a link would miss this.
             fs::rename(root / "a", root / "a-old");
             fs::create_directory_symlink(outside, root / "a");
         }},
        {"a followed link retargeted", true, "link", 1,
         [](const fs::path& root, const fs::path& outside) {
             // Links are followed here, so being a link is no reason to refuse it; leading to
             // another folder than the listed one is. The item still counted is a/b/inside,
             // reached through a.
             fs::remove(root / "link");
             fs::create_directory_symlink(outside, root / "link");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.WriteFile("root/a/b/inside", "i");
        dir.MakeSymlink("a", "root/link");
        // Outside the root: b/secret, so that the path a/b leads into it after the swap.
        dir.WriteFile("outside/b/secret", std::string(10000, 's'));
        // Together with b/secret this puts a file of that name in either folder the scan could
        // wrongly enter, so one lookup by name finds any escape.
        dir.WriteFile("outside/secret", std::string(10000, 's'));
        const fs::path root = dir.Path() / "root";
        const fs::path outside = dir.Path() / "outside";
        const std::string refused = (root / c.refused).string();

        ScanOptions options;
        // One worker, so that no other folder is being listed while the swap runs.
        options.WorkerCount = 1;
        options.FollowSymlinks = c.follow;
        // The change holds references to c, root and outside, which all outlive the session.
        ScanSession session(
            root.string(),
            std::make_shared<ChangingFileSystem>(refused, [&] { c.swap(root, outside); }), options,
            VolumeIdResolver::Resolve(root.string()));
        ScanTestHelpers::Run(session);

        // Without this flag the test would also pass if the refused folder were missing from the
        // tree, as the checks in the loop would never run.
        bool refusedSeen = false;
        for (const DirectoryNode* node : ScanTestHelpers::Nodes(*session.Root())) {
            EXPECT_EQ(node->FindFile("secret"), std::nullopt) << node->FullPath();
            if (node->FullPath() != refused)
                continue;
            refusedSeen = true;
            EXPECT_EQ(node->State(), ScanState::Error);
            ASSERT_NE(node->Issues(), nullptr);
            // Exactly one issue, recorded under the refused path itself.
            EXPECT_EQ(node->Issues()->Items(),
                      (std::vector{ScanIssue{refused, ScanIssueKind::IoError}}));
        }
        EXPECT_TRUE(refusedSeen);
        EXPECT_EQ(session.Root()->TotalItems(), c.items);
    }
}

TEST(ScanSessionDiskTest, EntriesComingAndGoingDuringTheScanDoNoHarm)
{
    TempDir dir;
    for (int d = 0; d < 40; ++d) {
        for (int f = 0; f < 20; ++f)
            dir.WriteFile("d" + std::to_string(d) + "/f" + std::to_string(f), "x");
    }
    // Declared before the thread, as is dir, so that both still exist until the thread has been
    // joined.
    std::atomic<bool> scanning{true};
    // The lambda takes no stop token, so the stop request of the jthread destructor does not end
    // it. Only clearing the flag does.
    std::jthread churn([&] {
        for (unsigned round = 0; scanning.load(); ++round) {
            const auto d = dir.Path() / ("d" + std::to_string(round % 40));
            // The overloads with an error code do not throw on a failed operation. An exception
            // that left the thread would end the whole test program.
            std::error_code ignored;
            std::filesystem::create_directories(d / "new/deeper", ignored);
            std::filesystem::remove_all(d / "new", ignored);
            // Each rename is undone at once, so the tree keeps its shape over time while a scan
            // can catch any state in between.
            std::filesystem::rename(d / "f0", d / "f0-moved", ignored);
            std::filesystem::rename(d / "f0-moved", d / "f0", ignored);
            // Since 7 and 40 share no factor, each folder gets its turn: rounds 0, 7, 14 up to 35
            // move those folders, and round 42 moves folder 2.
            if (round % 7 == 0) {
                std::filesystem::rename(d, d.string() + "-away", ignored);
                std::filesystem::rename(d.string() + "-away", d, ignored);
            }
        }
    });
    // Scans repeatedly while the changes go on, to meet them at different moments.
    for (int run = 0; run < 5; ++run) {
        ScanOptions options;
        options.WorkerCount = 4;
        ScanSession session(dir.PathString(), std::make_shared<RealFileSystem>(), options,
                            VolumeIdResolver::Resolve(dir.PathString()));
        const ScanResult result = ScanTestHelpers::Run(session);
        EXPECT_EQ(result.FinalState, ScanState::Complete);
        for (const DirectoryNode* node : ScanTestHelpers::Nodes(*session.Root())) {
            // Totals depend on timing and are not checked. What must hold is that each node has
            // finished, and that a node in Error says why.
            const ScanState state = node->State();
            EXPECT_TRUE(state == ScanState::Complete ||
                        (state == ScanState::Error && node->Issues()))
                << node->FullPath() << " " << ToString(state);
        }
    }
    // Has to run before the jthread is destroyed, or its join would wait for good. Nothing above
    // may therefore return early from the test, which rules out a failing ASSERT.
    scanning = false;
}

} // namespace
} // namespace harkel::core
