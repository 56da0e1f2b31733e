#include "Core/Platform/Linux/LinuxPermanentDeleter.h"

#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace harkel::core {
namespace {

namespace fs = std::filesystem;

TEST(LinuxPermanentDeleterTest, RemovesLinksAsLinksAndLeavesTheirTargets)
{
    test::TempDir dir;
    const fs::path outside = dir.MakeDir("outside");
    dir.WriteFile("outside/keep", "precious");
    const fs::path victim = dir.MakeDir("victim");
    dir.WriteFile("victim/a/file", "x");
    dir.WriteFile("victim/b/c/d/deep", "y");
    dir.MakeDir("victim/empty");
    fs::create_directory_symlink(outside, victim / "a" / "to-outside-dir");
    fs::create_symlink(outside / "keep", victim / "to-outside-file");
    fs::create_symlink(dir.Path() / "nowhere", victim / "b" / "dangling");
    ASSERT_EQ(::mkfifo((victim / "b" / "fifo").c_str(), 0600), 0);

    LinuxPermanentDeleter::Delete(victim.string());

    EXPECT_FALSE(fs::exists(fs::symlink_status(victim)));
    EXPECT_EQ(fs::file_size(outside / "keep"), 8u);

    // A link to a directory given as the path goes alone, as does a file.
    const fs::path link = dir.Path() / "link";
    fs::create_directory_symlink(outside, link);
    LinuxPermanentDeleter::Delete(link.string());
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    LinuxPermanentDeleter::Delete((outside / "keep").string());
    EXPECT_FALSE(fs::exists(outside / "keep"));
    EXPECT_TRUE(fs::is_directory(outside));

    EXPECT_NO_THROW(LinuxPermanentDeleter::Delete((dir.Path() / "gone").string()));
    for (const char* path : {"relative", "/", "/a/", "/a//b", "/a/./b", "/a/../b", "/a/.."})
        EXPECT_THROW(LinuxPermanentDeleter::Delete(path), std::invalid_argument) << path;
}

// A missing item is gone already; a missing parent means the item was never where the caller
// thought, which is a failure.
TEST(LinuxPermanentDeleterTest, FailsWhenTheParentFolderIsMissing)
{
    test::TempDir dir;
    const std::string parent = (dir.Path() / "gone").string();
    try {
        LinuxPermanentDeleter::Delete(parent + "/too");
        ADD_FAILURE() << "reported as deleted";
    } catch (const std::system_error& e) {
        EXPECT_STREQ(e.what(), ("Cannot open '" + parent + "': No such file or directory").c_str());
    }
}

TEST(LinuxPermanentDeleterTest, DeletesATreeDeeperThanTheOpenFileLimit)
{
    test::TempDir dir;
    constexpr int Depth = 3000;
    int fd = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < Depth && fd >= 0; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0700), 0);
        if (level % 100 == 0)
            ::close(::openat(fd, "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    ::close(fd);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const auto open = std::distance(fs::directory_iterator("/proc/self/fd"), {});
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(open + 24);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::string failure;
    try {
        LinuxPermanentDeleter::Delete((dir.Path() / "d").string());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(fs::exists(dir.Path() / "d"));
}

// Another file system mounted inside the tree stops the delete and survives it: a bind mount
// of a folder on the same file system (same device, another mount) or a tmpfs. Runs in a child
// process with a private mount namespace.
TEST(LinuxPermanentDeleterTest, StopsAtAnotherMountAndLeavesItUntouched)
{
    for (const bool bind : {true, false}) {
        test::TempDir dir;
        const fs::path home = dir.MakeDir("home");
        const fs::path victim = dir.MakeDir("victim");
        const fs::path mountPoint = dir.MakeDir("victim/mnt");
        const auto report = test::ChildProcess::Run([&]() -> std::string {
            if (!test::ChildProcess::MountTmpfsPrivately(mountPoint.string()))
                return "skip";
            if (bind && (::umount(mountPoint.c_str()) != 0 ||
                         ::mount(home.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0))
                return "skip";
            std::FILE* keep = std::fopen((mountPoint / "keep").c_str(), "w");
            if (!keep)
                return "cannot write into the mount";
            std::fclose(keep);
            try {
                LinuxPermanentDeleter::Delete(victim.string());
                return "deleted";
            } catch (const std::exception& e) {
                if (!fs::exists(mountPoint / "keep"))
                    return "the mount was emptied";
                return e.what();
            }
        });
        ASSERT_TRUE(report) << "the child crashed";
        if (*report == "skip")
            GTEST_SKIP() << "cannot make a private mount namespace here (needs CAP_SYS_ADMIN)";
        EXPECT_EQ(*report, "'" + mountPoint.string() +
                               "' is another file system mounted inside; it was left untouched")
            << (bind ? "bind mount" : "tmpfs");
        if (bind) {
            EXPECT_TRUE(fs::exists(home / "keep"));
        }
    }
}

// The item itself is the top of a mount: a tmpfs, a bind mount of a folder of the same file
// system (same device, another mount) or a bind mount of a file. Deleting it would empty what is
// mounted there, so nothing may be touched. Runs in a child with a private mount namespace.
TEST(LinuxPermanentDeleterTest, RefusesAnItemThatIsAMountPoint)
{
    enum class MountKind
    {
        Tmpfs,
        BindFolder,
        BindFile
    };
    for (const MountKind kind : {MountKind::Tmpfs, MountKind::BindFolder, MountKind::BindFile}) {
        test::TempDir dir;
        const fs::path source = dir.MakeDir("source");
        dir.WriteFile("source/one", "1");
        dir.WriteFile("source/two", "2");
        const fs::path sourceFile = dir.WriteFile("file", "kept");
        const fs::path anchor = dir.MakeDir("anchor");
        const fs::path item =
            kind == MountKind::BindFile ? dir.WriteFile("v/item") : dir.MakeDir("v/item");
        const auto report = test::ChildProcess::Run([&]() -> std::string {
            // The tmpfs at the anchor only makes the namespace; the mounts that count follow.
            if (!test::ChildProcess::MountTmpfsPrivately(anchor.string()))
                return "skip";
            if (kind == MountKind::Tmpfs) {
                if (::mount("harkel-item", item.c_str(), "tmpfs", 0, "size=1m") != 0)
                    return "skip";
                std::FILE* keep = std::fopen((item / "keep").c_str(), "w");
                if (!keep)
                    return "cannot write into the mount";
                std::fclose(keep);
            } else {
                const fs::path& bound = kind == MountKind::BindFile ? sourceFile : source;
                if (::mount(bound.c_str(), item.c_str(), nullptr, MS_BIND, nullptr) != 0)
                    return "skip";
            }
            try {
                LinuxPermanentDeleter::Delete(item.string());
                return "deleted";
            } catch (const std::exception& e) {
                if (kind == MountKind::Tmpfs && !fs::exists(item / "keep"))
                    return "the mount was emptied";
                return e.what();
            }
        });
        ASSERT_TRUE(report) << "the child crashed";
        if (*report == "skip")
            GTEST_SKIP() << "cannot mount in a private mount namespace here (needs CAP_SYS_ADMIN)";
        EXPECT_EQ(*report, "Refusing to delete: path '" + item.string() + "' is a mount point.")
            << static_cast<int>(kind);
        EXPECT_TRUE(fs::exists(source / "one") && fs::exists(source / "two"));
        EXPECT_EQ(fs::file_size(sourceFile), 4u);
    }
}

} // namespace
} // namespace harkel::core
