#include "Core/Platform/Linux/LinuxDeleteTarget.h"

#include "Core/Platform/PlatformShellException.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace harkel::core {
namespace {

namespace fs = std::filesystem;
using ItemKind = ScannedItem::ItemKind;

// The refusal of Open, "ok" when it reaches the item, or "gone" when there is none.
std::string Verdict(const std::string& path, const ScannedItem& scanned = {})
{
    try {
        const LinuxDeleteTarget target = LinuxDeleteTarget::Open(path, path, scanned);
        return target.Exists() ? "ok" : "gone";
    } catch (const PlatformShellException& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("failure: ") + e.what();
    }
}

std::string Refusal(const std::string& path, const std::string& why)
{
    return "Refusing to delete: path '" + path + "' " + why;
}

DirectoryIdentity IdentityOf(const fs::path& folder)
{
    struct stat st = {};
    EXPECT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    return {static_cast<std::int64_t>(st.st_dev), static_cast<std::int64_t>(st.st_ino)};
}

// An item replaced since the scan by something of another kind is refused; a link in its place
// is never taken for the folder the scan saw.
TEST(LinuxDeleteTargetTest, RefusesAnItemThatIsNoLongerOfTheKindTheScanSaw)
{
    test::TempDir dir;
    dir.MakeDir("folder");
    dir.WriteFile("file", "x");
    dir.MakeSymlink("folder", "link-to-folder");
    dir.MakeSymlink("file", "link-to-file");
    const auto path = [&](const char* name) { return (dir.Path() / name).string(); };
    const struct
    {
        const char* name;
        ItemKind kind;
        std::string verdict;
    } cases[] = {
        {"folder", ItemKind::Folder, "ok"},
        {"file", ItemKind::Folder, Refusal(path("file"), "is no longer a folder.")},
        {"link-to-folder", ItemKind::Folder,
         Refusal(path("link-to-folder"), "is a symbolic link, not a folder.")},
        {"folder", ItemKind::File, Refusal(path("folder"), "is now a folder.")},
        {"file", ItemKind::File, "ok"},
        {"link-to-file", ItemKind::File, "ok"},   // the scan lists links as files
        {"link-to-folder", ItemKind::File, "ok"}, // and this one as a file when it does not follow
        {"folder", ItemKind::Unknown, "ok"},
        {"missing", ItemKind::Folder, "gone"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Verdict(path(c.name), {c.kind, {}, {}}), c.verdict) << c.name;
}

// A folder on the way swapped for a link to a folder outside: the item behind it is never
// reached. The scan root's own path may hold links (the user typed them and the scan followed
// them), but only while they lead to the folder the scan listed.
TEST(LinuxDeleteTargetTest, FollowsNoLinkBelowTheScanRootAndOnlyTheListedRootAbove)
{
    test::TempDir dir;
    dir.WriteFile("outside/p/item/keep", "x");
    dir.WriteFile("T/real/p/item/f", "x");
    dir.MakeSymlink("real", "T/scanned");
    dir.MakeSymlink("../../outside/p", "T/real/plink");
    const std::string t = (dir.Path() / "T").string();
    const std::string viaLink = t + "/scanned/p/item";
    const std::string intoOutside = t + "/real/plink/item";

    EXPECT_EQ(Verdict(intoOutside),
              Refusal(intoOutside, "passes through the symbolic link '" + t + "/real/plink'."));
    EXPECT_EQ(Verdict(viaLink),
              Refusal(viaLink, "passes through the symbolic link '" + t + "/scanned'."));

    const ScannedItem scanned{ItemKind::Folder, t + "/scanned/", IdentityOf(dir.Path() / "T/real")};
    EXPECT_EQ(Verdict(viaLink, scanned), "ok");
    EXPECT_EQ(Verdict(t + "/scanned/plink/item", scanned),
              Refusal(t + "/scanned/plink/item",
                      "passes through the symbolic link '" + t + "/scanned/plink'."));

    // The root link now leads elsewhere, to a folder of the same shape.
    fs::remove(dir.Path() / "T/scanned");
    dir.MakeSymlink("../outside", "T/scanned");
    EXPECT_EQ(Verdict(viaLink, scanned),
              Refusal(viaLink, "is no longer in the scanned folder: '" + t +
                                   "/scanned/' leads to another folder now."));
}

// The walk starts at the scan root only for an item below it: a sibling whose name begins with
// the root's name is reached from "/", and a link at the root is followed only for the root.
TEST(LinuxDeleteTargetTest, StartsAtTheScanRootOnlyForItemsBelowIt)
{
    test::TempDir dir;
    dir.WriteFile("T/real/item", "r");
    dir.WriteFile("T/scannedX/item", "x");
    dir.WriteFile("T/realX/item", "y");
    dir.MakeSymlink("real", "T/scanned");
    dir.MakeSymlink("real", "T/scannedL");
    const std::string t = (dir.Path() / "T").string();
    const DirectoryIdentity real = IdentityOf(dir.Path() / "T/real");
    // Where the item reached lies, as the kernel tells, or the refusal.
    const auto reached = [](const std::string& path, const ScannedItem& scanned) {
        try {
            return LinuxDeleteTarget::Open(path, path, scanned).ResolvedPath();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    };
    const struct
    {
        const char* root;
        const char* item;
        std::string reached;
    } cases[] = {
        {"/scanned", "/scanned/item", t + "/real/item"},
        {"/scanned/", "/scanned/item", t + "/real/item"},
        {"/real", "/real/item", t + "/real/item"},
        // A sibling whose name begins with the root's name.
        {"/scanned", "/scannedX/item", t + "/scannedX/item"},
        {"/real", "/realX/item", t + "/realX/item"},
        {"/scanned", "/scannedL/item",
         Refusal(t + "/scannedL/item", "passes through the symbolic link '" + t + "/scannedL'.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reached(t + c.item, {ItemKind::File, t + c.root, real}), c.reached)
            << c.root << " " << c.item;
}

// A file system mounted anywhere below a folder (a bind mount of a folder of the same file
// system here) would go to the trash with it. Runs in a child with a private mount namespace.
TEST(LinuxDeleteTargetTest, RefusesAFolderWithAFileSystemMountedInside)
{
    test::TempDir dir;
    const fs::path anchor = dir.MakeDir("anchor");
    const fs::path source = dir.MakeDir("source");
    dir.WriteFile("source/keep", "x");
    const fs::path mountPoint = dir.MakeDir("item/a b/mnt");
    const std::string item = (dir.Path() / "item").string();
    const auto report = test::ChildProcess::Run([&]() -> std::string {
        if (!test::ChildProcess::MountTmpfsPrivately(anchor.string()) ||
            ::mount(source.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return "skip";
        try {
            LinuxDeleteTarget::Open(source.string(), "source", {}).RefuseMountsInside();
            LinuxDeleteTarget::Open(item, item, {}).RefuseMountsInside();
            return "not refused";
        } catch (const std::exception& e) {
            return e.what();
        }
    });
    ASSERT_TRUE(report) << "the child crashed";
    if (*report == "skip")
        GTEST_SKIP() << "cannot mount in a private mount namespace here (needs CAP_SYS_ADMIN)";
    EXPECT_EQ(*report, Refusal(item, "has another file system mounted inside, at '" +
                                         mountPoint.string() + "'."));
}

} // namespace
} // namespace harkel::core
