/*
 * Runs RealFileSystem, FileStatResolver and VolumeIdResolver on real entries built in a TempDir
 * and compares their answers with what stat and lstat report for the same paths. A listing test
 * builds its tree, calls List and then looks entries up by name with FindFile and FindDirectory.
 * When a directory cannot be listed, List has to throw a FileSystemError, whereas Identify and the
 * resolvers answer a missing path with an empty result.
 */
#include "Core/Scanning/RealFileSystem.h"

#include "Core/Platform/FileStatResolver.h"
#include "Core/Platform/VolumeIdResolver.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace harkel::core {
namespace {

using test::ChildProcess;
using test::TempDir;

// Describes a link itself unless follow is set, which the check of the link's own allocation
// relies on. A failed call marks the test as failed but does not stop the caller.
struct stat StatOf(const std::filesystem::path& path, bool follow = false)
{
    struct stat st = {};
    EXPECT_EQ(follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Returns null when no file has the name. The pointer leads into the listing, so the listing has
// to outlive it.
const ListedFile* FindFile(const DirectoryListing& listing, std::string_view name)
{
    const auto& files = listing.Files();
    auto it =
        std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.Name == name; });
    return it == files.end() ? nullptr : &*it;
}

const ListedDirectory* FindDirectory(const DirectoryListing& listing, std::string_view name)
{
    const auto& dirs = listing.Directories();
    auto it = std::find_if(dirs.begin(), dirs.end(), [&](const auto& d) { return d.Name == name; });
    return it == dirs.end() ? nullptr : &*it;
}

// An ASSERT in here leaves only this helper; the calling test goes on and would then miss the
// socket in its listing.
void MakeSocket(const std::filesystem::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict bound leaves at least one zero byte of the zero-initialised address behind the
    // path, which ends it.
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::copy_n(path.c_str(), path.string().size(), address.sun_path);
    // Binding creates the entry on disk, and it stays there after the descriptor is closed.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(RealFileSystemTest, ListsEveryKindOfEntryWithItsAttributes)
{
    TempDir dir;
    dir.MakeDir("sub");
    dir.MakeDir(".hidden-dir");
    const auto small = dir.WriteFile("small", "0123456789");
    dir.WriteFile(".profile", "x");
    const auto sparse = dir.WriteFile("sparse");
    // Raises the length to 1 GiB without writing data, so the expected size of 0 below shows that
    // allocation is what counts.
    std::filesystem::resize_file(sparse, 1LL << 30);
    const auto linked = dir.WriteFile("linked", std::string(5000, 'h'));
    // The second name raises the link count to 2. That is why "linked" must report a FileId while
    // "small", with a single name, must not.
    dir.MakeHardLink("linked", "sub/second-name");
    dir.MakeSymlink("sub", "to-dir");
    const auto toFile = dir.MakeSymlink("small", "to-file");
    dir.MakeSymlink("nowhere", "dangling");
    // A newline and bytes that are not valid UTF-8 must come back unchanged.
    const std::string oddName = "new\nline \xff\xfe bytes";
    dir.WriteFile(oddName, "odd");
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0644), 0);
    MakeSocket(dir.Path() / "socket");
    // A known time with a sub-second part.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 123'456'789}};
    // UTIME_OMIT leaves the access time alone; only the modification time is set.
    ASSERT_EQ(::utimensat(AT_FDCWD, small.c_str(), times, 0), 0);

    // Were the FIFO opened, this would block for good.
    const DirectoryListing listing = RealFileSystem().List(dir.PathString());

    std::vector<std::string> fileNames;
    for (const auto& f : listing.Files())
        fileNames.push_back(f.Name);
    // Directory order is unspecified, so both lists are sorted before they are compared.
    std::sort(fileNames.begin(), fileNames.end());
    std::vector<std::string> expectedFiles{".profile", "dangling", "fifo",   "linked", oddName,
                                           "small",    "socket",   "sparse", "to-file"};
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(fileNames, expectedFiles);
    // These are sub, .hidden-dir and to-dir. A link that leads to a directory is listed as a
    // directory, while the dangling link and the link to a file are among the files.
    ASSERT_EQ(listing.Directories().size(), 3u);

    const ListedFile* smallFile = FindFile(listing, "small");
    ASSERT_TRUE(smallFile);
    // Linux counts st_blocks in units of 512 bytes, whatever the block size of the file system.
    EXPECT_EQ(smallFile->SizeBytes, StatOf(small).st_blocks * 512);
    EXPECT_GT(smallFile->SizeBytes, 10) << "allocated space, not length";
    EXPECT_FALSE(smallFile->FileId);
    // A tick is 100 ns: 123'456'789 ns become 1'234'567 ticks, with the remaining 89 ns cut off.
    EXPECT_EQ(smallFile->LastModified, 1'700'000'000LL * TicksPerSecond + 1'234'567);

    EXPECT_EQ(FindFile(listing, "sparse")->SizeBytes, 0);
    EXPECT_EQ(FindFile(listing, "linked")->FileId,
              static_cast<std::int64_t>(StatOf(linked).st_ino));
    EXPECT_EQ(FindFile(listing, "to-file")->SizeBytes, StatOf(toFile).st_blocks * 512)
        << "a link to a file counts the link's own allocation";
    EXPECT_EQ(FindFile(listing, "fifo")->SizeBytes, 0);

    const ListedDirectory* sub = FindDirectory(listing, "sub");
    ASSERT_TRUE(sub);
    EXPECT_FALSE(sub->IsSymlink);
    EXPECT_EQ(sub->VolumeId, static_cast<std::int64_t>(StatOf(dir.Path() / "sub").st_dev));
    EXPECT_EQ(sub->FileId, static_cast<std::int64_t>(StatOf(dir.Path() / "sub").st_ino));

    const ListedDirectory* toDir = FindDirectory(listing, "to-dir");
    ASSERT_TRUE(toDir);
    EXPECT_TRUE(toDir->IsSymlink);
    EXPECT_EQ(toDir->VolumeId, sub->VolumeId);
    EXPECT_EQ(toDir->FileId, sub->FileId) << "the link's target, not the link";
    EXPECT_TRUE(FindDirectory(listing, ".hidden-dir"));
}

TEST(RealFileSystemTest, EmptyDirectoryListsNothing)
{
    TempDir dir;
    const DirectoryListing listing = RealFileSystem().List(dir.PathString());
    // The entries "." and "..", which the system reports for a directory, must not show up either.
    EXPECT_TRUE(listing.Files().empty());
    EXPECT_TRUE(listing.Directories().empty());
}

TEST(RealFileSystemTest, FailuresOfTheDirectoryItselfHaveTheirKind)
{
    TempDir dir;
    dir.WriteFile("plain");
    ::mkfifo((dir.Path() / "fifo").c_str(), 0644);
    // Each case is an IoError, so the error number is what tells them apart. An empty path gives
    // ENOENT, as it does for the system calls themselves.
    const struct
    {
        std::string path;
        int error;
    } cases[] = {
        {(dir.Path() / "missing").string(), ENOENT},
        {(dir.Path() / "plain").string(), ENOTDIR},
        {(dir.Path() / "fifo").string(), ENOTDIR}, // refused, never opened for reading
        {"", ENOENT},
    };
    for (const auto& c : cases) {
        try {
            RealFileSystem().List(c.path);
            ADD_FAILURE() << "listed " << c.path;
        } catch (const FileSystemError& e) {
            EXPECT_EQ(e.ErrorKind(), FileSystemError::Kind::IoError) << c.path;
            EXPECT_EQ(e.ErrorNumber(), c.error) << c.path;
        }
    }
}

TEST(RealFileSystemTest, UnreadableDirectoryIsAccessDenied)
{
    TempDir dir;
    // Other users must be able to pass through the parent, so that the denial comes from "locked"
    // and not from here.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    const auto locked = dir.MakeDir("locked");
    dir.WriteFile("locked/inside");
    // Taken away last, because a file can no longer be created inside without these rights.
    std::filesystem::permissions(locked, std::filesystem::perms::none);

    // Root ignores permission bits, so the listing has to run without root rights. Dropping them
    // in a child keeps them for the later tests, and the outcome travels back as text for the
    // parent to check.
    const auto report = ChildProcess::Run([&]() -> std::string {
        if (!ChildProcess::DropToUnprivilegedUser())
            return "skip";
        try {
            RealFileSystem().List(locked.string());
            return "listed";
        } catch (const FileSystemError& e) {
            return e.ErrorKind() == FileSystemError::Kind::AccessDenied ? "denied" : "io";
        }
    });
    ASSERT_TRUE(report);
    if (*report == "skip")
        GTEST_SKIP() << "could not drop root rights to test a denied listing";
    EXPECT_EQ(*report, "denied");
}

TEST(RealFileSystemTest, ReachesDirectoriesDeeperThanPathMax)
{
    TempDir dir;
    // 30 levels of 200-byte names: about 6000 bytes of path.
    const std::string name(200, 'd');
    int fd = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    std::string path = dir.PathString();
    for (int level = 0; level < 30; ++level) {
        // Each level is made relative to the descriptor of the one above, because the kernel
        // refuses a single path of PATH_MAX bytes or more. Only the newest descriptor is kept: the
        // next level is opened before the current one is closed.
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        path += "/" + name;
    }
    const int file = ::openat(fd, "leaf", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "x", 1), 1);
    ::close(file);
    ASSERT_EQ(::mkdirat(fd, "below", 0755), 0);
    ::close(fd);
    ASSERT_GT(path.size(), static_cast<std::size_t>(PATH_MAX));

    // The path is 30 times 201 bytes longer than the temporary directory's, beyond the 4096 of
    // PATH_MAX, so no single system call can take it whole.
    const DirectoryListing listing = RealFileSystem().List(path);
    ASSERT_EQ(listing.Files().size(), 1u);
    EXPECT_EQ(listing.Files()[0].Name, "leaf");
    EXPECT_GT(listing.Files()[0].SizeBytes, 0);
    ASSERT_EQ(listing.Directories().size(), 1u);
    EXPECT_TRUE(RealFileSystem().Identify(path));
    EXPECT_THROW(RealFileSystem().List(path + "/missing"), FileSystemError);
}

TEST(RealFileSystemTest, IdentifyFollowsLinks)
{
    TempDir dir;
    dir.MakeDir("real");
    dir.MakeSymlink("real", "link");
    const auto real = RealFileSystem().Identify((dir.Path() / "real").string());
    ASSERT_TRUE(real);
    EXPECT_EQ(real->FileId, static_cast<std::int64_t>(StatOf(dir.Path() / "real").st_ino));
    // Equal as a whole: the link must yield the volume and file of its target.
    EXPECT_EQ(RealFileSystem().Identify((dir.Path() / "link").string()), real);
    EXPECT_FALSE(RealFileSystem().Identify((dir.Path() / "missing").string()));
}

TEST(StatResolversTest, ReadThePathOrAnswerNothing)
{
    TempDir dir;
    const auto single = dir.WriteFile("single", "abc");
    const auto linked = dir.WriteFile("linked", "abc");
    dir.MakeHardLink("linked", "other");
    const auto link = dir.MakeSymlink("linked", "link");

    const auto one = FileStatResolver::ResolveFile(single.string());
    EXPECT_FALSE(one.FileId);
    EXPECT_EQ(one.AllocatedBytes, StatOf(single).st_blocks * 512);
    EXPECT_EQ(FileStatResolver::ResolveFile(linked.string()).FileId,
              static_cast<std::int64_t>(StatOf(linked).st_ino));
    // The link has one name of its own and so no FileId, although the file it points to has two
    // names.
    EXPECT_FALSE(FileStatResolver::ResolveFile(link.string()).FileId) << "the link itself";
    EXPECT_EQ(FileStatResolver::ResolveFile((dir.Path() / "missing").string()),
              FileStatResolver::Result{});

    EXPECT_EQ(VolumeIdResolver::Resolve(dir.PathString()),
              static_cast<std::int64_t>(StatOf(dir.Path()).st_dev));
    EXPECT_FALSE(VolumeIdResolver::Resolve((dir.Path() / "missing").string()));
}

} // namespace
} // namespace harkel::core
