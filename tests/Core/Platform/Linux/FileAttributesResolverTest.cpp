/*
 * Checks the attribute flags and last write time resolved for real files, folders and links in a
 * temporary folder. The caller says whether it expects a folder, and an entry of the other kind
 * counts as absent. Modes are set before resolving, because the read-only flag is expected to
 * follow the permission bits of the class the process falls in.
 */
#include "Core/Platform/FileAttributesResolver.h"

#include "Support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harkel::core {
namespace {

using Flags = FileAttributesResolver;

// Absence stays an empty optional, which never equals a plain flag value, so an unresolved path
// fails the comparisons below.
std::optional<std::uint32_t> AttributesOf(const std::filesystem::path& path, bool asDirectory)
{
    const auto result = FileAttributesResolver::Resolve(path.string(), asDirectory);
    if (!result)
        return std::nullopt;
    return result->Attributes;
}

TEST(FileAttributesResolverTest, FlagsOfOwnEntries)
{
    test::TempDir dir;
    const auto plain = dir.WriteFile("plain.txt", "x");
    const auto locked = dir.WriteFile("locked.txt", "x");
    ::chmod(locked.c_str(), 0444);
    // Two flags combine here: the leading dot gives Hidden, and mode 0400, without a write bit,
    // gives ReadOnly.
    const auto hiddenLocked = dir.WriteFile(".hidden", "x");
    ::chmod(hiddenLocked.c_str(), 0400);
    const auto unreadable = dir.WriteFile("unreadable", "x");
    ::chmod(unreadable.c_str(), 0200);
    const auto folder = dir.MakeDir("folder");
    const auto hiddenFolder = dir.MakeDir(".cache");
    // Links are described themselves, not followed: this one yields ReparsePoint instead of its
    // target's Normal, and the dangling one still resolves.
    const auto fileLink = dir.MakeSymlink("plain.txt", "file-link");
    const auto folderLink = dir.MakeSymlink("folder", "folder-link");
    const auto dangling = dir.MakeSymlink("missing", "dangling");

    const struct
    {
        std::filesystem::path path;
        bool asDirectory;
        std::uint32_t expected;
    } cases[] = {
        {plain, false, Flags::Normal},
        {locked, false, Flags::ReadOnly},
        {hiddenLocked, false, Flags::ReadOnly | Flags::Hidden},
        {unreadable, false, Flags::Normal}, // write-only is not read-only
        {folder, true, Flags::Directory},
        {hiddenFolder, true, Flags::Hidden | Flags::Directory},
        {fileLink, false, Flags::ReparsePoint},
        {folderLink, true, Flags::Directory | Flags::ReparsePoint},
        {dangling, false, Flags::ReparsePoint},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttributesOf(c.path, c.asDirectory), c.expected) << c.path;
}

TEST(FileAttributesResolverTest, AbsentWhenMissingOrOfTheOtherKind)
{
    test::TempDir dir;
    const auto file = dir.WriteFile("file");
    const auto folder = dir.MakeDir("folder");
    EXPECT_FALSE(FileAttributesResolver::Resolve(file.string(), true));
    EXPECT_FALSE(FileAttributesResolver::Resolve(folder.string(), false));
    EXPECT_FALSE(FileAttributesResolver::Resolve((dir.Path() / "gone").string(), false));
    EXPECT_FALSE(FileAttributesResolver::Resolve((dir.Path() / "gone").string(), true));
    EXPECT_FALSE(FileAttributesResolver::Resolve("", false));
    // The explicit length keeps the bytes from the NUL onwards. Without it the string would end at
    // "a" and the embedded NUL would go untested.
    EXPECT_FALSE(FileAttributesResolver::Resolve(std::string("a\0b", 3), false));
}

TEST(FileAttributesResolverTest, ReadsTheNameAsExactBytes)
{
    test::TempDir dir;
    const std::string name = "caf\xe9"; // Latin-1, not UTF-8
    const auto path = dir.WriteFile(name, "x");
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(AttributesOf(path, false), Flags::ReadOnly);
}

TEST(FileAttributesResolverTest, LastWriteTimeInTicksWithSubSecondPart)
{
    test::TempDir dir;
    const auto path = dir.WriteFile("dated");
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time under test.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const auto result = FileAttributesResolver::Resolve(path.string(), false);
    ASSERT_TRUE(result);
    // A tick is 100 ns, so 123,456,789 ns become 1,234,567 ticks and the last 89 ns are cut off,
    // not rounded.
    EXPECT_EQ(result->LastWriteTime, 1'700'000'000LL * TicksPerSecond + 1'234'567);
}

// The owner's bits apply only to the owner: for anyone else the group's or the others' bits do.
TEST(FileAttributesResolverTest, BitsOfTheClassTheEffectiveUserFallsIn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to other users";
    test::TempDir dir;
    // The owner must differ from the effective user, or the owner's bits would decide every case.
    const uid_t stranger = 54321;
    const gid_t strangers = 54321;
    // Root can normally write to all of these files, so the expected flag must come from the mode
    // bits, not from trying to write. With 0442 and the process's own group, the group digit 4
    // decides and gives ReadOnly, although the others' digit 2 allows writing.
    const struct
    {
        const char* name;
        gid_t group;
        mode_t mode;
        std::uint32_t expected;
    } cases[] = {
        {"others-read", strangers, 0664, Flags::ReadOnly},  // owner and group may write
        {"others-write", strangers, 0446, Flags::Normal},   // only others may write
        {"group-read", ::getegid(), 0442, Flags::ReadOnly}, // the group's bits, not the others'
        {"group-write", ::getegid(), 0064, Flags::Normal},
    };
    for (const auto& c : cases) {
        const auto path = dir.WriteFile(c.name, "x");
        ASSERT_EQ(::chown(path.c_str(), stranger, c.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(AttributesOf(path, false), c.expected) << c.name;
    }
}

} // namespace
} // namespace harkel::core
