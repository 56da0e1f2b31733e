/*
 * Feeds mount tables held in string constants to the parser, so the results don't depend on the
 * machine's own mounts. One shared table serves the filtering tests: ParseAll gives the entries
 * with a real file system type, Parse narrows them to those below a root, and ParsePseudoPaths
 * gives the mount points of the types left out. The unescaping and path normalizing helpers are
 * also tested on their own.
 */
#include "Core/Platform/Linux/LinuxMountParser.h"

#include <gtest/gtest.h>

namespace harkel::core {
namespace {

// Keeps table order and duplicates, so comparing the result also checks the order of the entries
// and that none were merged.
std::vector<std::string> MountPoints(const std::vector<ParsedEntry>& entries)
{
    std::vector<std::string> points;
    for (const auto& entry : entries)
        points.push_back(entry.MountPoint);
    return points;
}

using Paths = std::vector<std::string>;

// A table with the tricky lines a real one can hold, and some it should not.
constexpr std::string_view Table = "/dev/sda2 / ext4 rw,relatime 0 0\n"
                                   "proc /proc proc rw,nosuid 0 0\n"
                                   "/dev/sda3 /home ext4 rw 0 0\r\n"
                                   "/dev/sdb1 /homework xfs rw 0 0\n"
                                   "/dev/sdc1 /home/a btrfs rw 0 0\n"
                                   "\n"
                                   "   \t \n"
                                   "   # /dev/sdx9 /home/commented ext4 rw 0 0\n"
                                   "#/dev/sdx9 /home/commented2 ext4 rw 0 0\n"
                                   "tmpfs /home/a/tmp Tmpfs rw 0 0\n"
                                   "server:/export /home/nfs NFS4 rw 0 0\n"
                                   "/dev/sdd1\t/home/tabbed\text4\trw\t0\t0\n"
                                   "/dev/sde1 /mnt/my\\040disk ext4 rw 0 0\n"
                                   "/dev/sde2  /mnt/shifted ext4 rw 0 0\n"
                                   "/dev/sdc2 /home/a vfat rw 0 0\n"
                                   "fusefs /home/fuse fuse rw 0 0\n"
                                   "short /home/short\n";

// Below "/home", the root itself is left out, and "/homework" shares only the text prefix, not a
// path component. "/home/a" appears twice because the table mounts it twice. The tabbed line
// yields nothing, as only spaces separate fields, and "short" has too few fields.
TEST(LinuxMountParserTest, ListsRealMountsStrictlyBelowTheRoot)
{
    const struct
    {
        const char* root;
        Paths expected;
    } cases[] = {
        {"/home", {"/home/a", "/home/nfs", "/home/a", "/home/fuse"}},
        {"/home/", {"/home/a", "/home/nfs", "/home/a", "/home/fuse"}},
        {"/home/a", {}},
        {"/mnt", {"/mnt/my disk"}},
        {"/",
         {"/home", "/homework", "/home/a", "/home/nfs", "/mnt/my disk", "/home/a", "/home/fuse"}},
        {"//",
         {"/home", "/homework", "/home/a", "/home/nfs", "/mnt/my disk", "/home/a", "/home/fuse"}},
        {"/Home", {}},
        {"/nowhere", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MountPoints(LinuxMountParser::Parse(Table, std::string(c.root))), c.expected)
            << c.root;
    // No root acts like "/": of the nine entries ParseAll finds, "/" itself and the one with an
    // empty mount point drop out, leaving seven.
    EXPECT_EQ(MountPoints(LinuxMountParser::Parse(Table, std::nullopt)).size(), 7u);
}

// The table spells one type "Tmpfs", yet it counts as pseudo.
TEST(LinuxMountParserTest, SplitsPseudoFileSystemsOffByTypeIgnoringCase)
{
    EXPECT_EQ(LinuxMountParser::ParsePseudoPaths(Table, std::string("/home")),
              Paths{"/home/a/tmp"});
    EXPECT_EQ(LinuxMountParser::ParsePseudoPaths(Table, std::string("/")),
              (Paths{"/proc", "/home/a/tmp"}));
    // The root is excluded here too, even when it is itself a pseudo mount.
    EXPECT_EQ(LinuxMountParser::ParsePseudoPaths(Table, std::string("/home/a/tmp")), Paths{});

    // Terminals and firmware variables are no disks either.
    constexpr std::string_view Virtual = "devpts /dev/pts devpts rw 0 0\n"
                                         "efivarfs /sys/firmware/efi/efivars efivarfs rw 0 0\n";
    EXPECT_EQ(LinuxMountParser::ParsePseudoPaths(Virtual, std::string("/")),
              (Paths{"/dev/pts", "/sys/firmware/efi/efivars"}));
    EXPECT_TRUE(LinuxMountParser::ParseAll(Virtual).empty());
}

TEST(LinuxMountParserTest, ParseAllKeepsTheRootAndShiftedFields)
{
    const auto all = LinuxMountParser::ParseAll(Table);
    // The indexes used below are positions in this list, so a row added to the table can shift
    // them.
    EXPECT_EQ(MountPoints(all), (Paths{"/", "/home", "/homework", "/home/a", "/home/nfs",
                                       "/mnt/my disk", "", "/home/a", "/home/fuse"}));
    // A doubled space shifts the fields: empty mount point, the real one read as the type.
    EXPECT_EQ(all[6], (ParsedEntry{"", "/mnt/shifted", "/dev/sde2"}));
    // The type keeps the spelling of the table; case is ignored only when it is classified.
    EXPECT_EQ(all[4], (ParsedEntry{"/home/nfs", "NFS4", "server:/export"}));
    EXPECT_EQ(all[1].FilesystemType, "ext4") << "a trailing carriage return is trimmed";
}

// Exactly three octal digits after a backslash are decoded; anything else stays as written. In
// "\0408" the escape ends after 040, a space, and the 8 remains. Octal 777 is 511, or U+01FF,
// hence the bytes C7 BF. In the last case the first backslash starts no escape and is kept, while
// the second begins \040.
TEST(LinuxMountParserTest, UnescapesThreeDigitOctalEscapesOnly)
{
    const struct
    {
        const char* field;
        std::string expected;
    } cases[] = {
        {"/mnt/plain", "/mnt/plain"},
        {"/mnt/my\\040disk", "/mnt/my disk"},
        {"/a\\011b\\012c", "/a\tb\nc"},
        {"/back\\134slash", "/back\\slash"},
        {"/nine\\9", "/nine\\9"},
        {"/eight\\0408", "/eight 8"},
        {"/short\\04", "/short\\04"},
        {"/end\\", "/end\\"},
        {"/\\303\\251t\\303\\251", "/\xC3\xA9t\xC3\xA9"}, // raw bytes survive
        {"/big\\777", "/big\xC7\xBF"},                    // above one byte: its UTF-8
        {"\\\\040", "\\ "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxMountParser::UnescapeOctal(c.field), c.expected) << c.field;
}

// Only trailing slashes are removed, and a path left empty becomes "/"; doubled slashes inside a
// path stay.
TEST(LinuxMountParserTest, NormalizesRootsAndTrailingSlashes)
{
    EXPECT_EQ(LinuxMountParser::NormalizePath(std::nullopt), "/");
    EXPECT_EQ(LinuxMountParser::NormalizePath(std::string()), "/");
    EXPECT_EQ(LinuxMountParser::NormalizePath(std::string("/")), "/");
    EXPECT_EQ(LinuxMountParser::NormalizePath(std::string("///")), "/");
    EXPECT_EQ(LinuxMountParser::NormalizePath(std::string("/home//")), "/home");
    EXPECT_EQ(LinuxMountParser::NormalizePath(std::string("/a//b")), "/a//b");
}

TEST(LinuxMountParserTest, ToleratesEmptyAndUnterminatedTables)
{
    EXPECT_TRUE(LinuxMountParser::ParseAll("").empty());
    EXPECT_TRUE(LinuxMountParser::ParseAll("\n\n").empty());
    // The last line needs no newline, and three fields are enough for an entry.
    EXPECT_EQ(MountPoints(LinuxMountParser::ParseAll("/dev/x /last ext4")), Paths{"/last"});
}

} // namespace
} // namespace harkel::core
