/*
 * Feeds hand-written mount tables to the enumerator and checks which rows come back, in what order
 * and with what details. The table supplies path, type and device, while sizes come from asking
 * the file system at the mount point, so the tests mix real folders with paths that do not exist.
 * Pseudo file systems are kept out of the ordinary lists and reported separately as paths to
 * exclude. The last tests read this machine's own table and check the text form and type sets of a
 * mount.
 */
#include "Core/Platform/Linux/LinuxMountEnumerator.h"

#include "Core/Scanning/MountEnumeratorFactory.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

namespace harkel::core {
namespace {

std::vector<std::string> MountPathsOf(const std::vector<MountInfo>& mounts)
{
    std::vector<std::string> paths;
    for (const auto& mount : mounts)
        paths.push_back(mount.Path);
    return paths;
}

class LinuxMountEnumeratorTest : public ::testing::Test
{
protected:
    // Mount points inside the temporary folder exist, so statvfs answers for them.
    LinuxMountEnumerator WithTable(const std::string& text)
    {
        return LinuxMountEnumerator(m_dir.WriteFile("mounts", text).string());
    }

    // Creates the folder as well as naming it; a path that was only named would report size 0.
    std::string Under(const std::string& relative) { return m_dir.MakeDir(relative).string(); }

    // The test framework builds a new fixture for each test, so tables and folders are not shared
    // between tests.
    test::TempDir m_dir;
};

TEST_F(LinuxMountEnumeratorTest, ListsMountsBelowSortedWithSizesAndNetworkFlag)
{
    const std::string scan = Under("scan");
    const std::string b = Under("scan/b"), a = Under("scan/a"), tmp = Under("scan/tmp");
    // The rows are out of path order, name one mount point twice and include one that was never
    // created, to exercise sorting, ties and failed size queries.
    const auto enumerator =
        WithTable("/dev/sdb1 " + b + " ext4 rw 0 0\n" + "server:/x " + a + " nfs4 rw 0 0\n" +
                  "tmpfs " + tmp + " tmpfs rw 0 0\n" + "/dev/sdc1 " + scan + "/gone ext4 rw 0 0\n" +
                  "/dev/sdd1 " + a + " xfs rw 0 0\n");

    // The trailing slash here and its absence in the later call on the same folder must make no
    // difference.
    const auto mounts = enumerator.EnumerateUnder(scan + "/");
    ASSERT_EQ(MountPathsOf(mounts), (std::vector<std::string>{a, a, b, scan + "/gone"}));
    EXPECT_EQ(mounts[0].FilesystemType, "nfs4") << "equal paths keep table order";
    EXPECT_TRUE(mounts[0].IsNetworkMount);
    EXPECT_FALSE(mounts[1].IsNetworkMount);
    // Nothing is really mounted at this path, so the figure is that of the file system holding the
    // temporary folder; only its sign can be predicted.
    EXPECT_GT(mounts[0].SizeBytes, 0);
    EXPECT_TRUE(mounts[0].FreeBytes.has_value());
    // "server:/x" is not a /dev path, so there is no drive to look up.
    EXPECT_EQ(mounts[0].Media, MediaKind::Unknown);
    EXPECT_FALSE(mounts[0].Label.has_value());
    EXPECT_EQ(mounts[3].SizeBytes, 0) << "statvfs of a missing mount point fails";
    EXPECT_FALSE(mounts[3].FreeBytes.has_value());

    EXPECT_EQ(enumerator.EnumerateAutoExcludedUnder(scan), std::vector<std::string>{tmp});
}

TEST_F(LinuxMountEnumeratorTest, EnumerateAllIncludesTheRootAndShiftedEntries)
{
    // Fields are split at single spaces, so the double space in the last row yields an empty mount
    // point and moves "/data" into the type. The row is kept, and its empty path sorts before "/".
    const auto enumerator = WithTable("/dev/nvme0n1p2 / ext4 rw 0 0\n"
                                      "proc /proc proc rw 0 0\n"
                                      "/dev/sda1  /data ext4 rw 0 0\n");
    const auto all = enumerator.EnumerateAll();
    ASSERT_EQ(MountPathsOf(all), (std::vector<std::string>{"", "/"}));
    EXPECT_EQ(all[0].FilesystemType, "/data");
    // No file system can be queried at an empty path, so the size falls back to 0 and the free
    // space is absent.
    EXPECT_EQ(all[0].SizeBytes, 0);
    EXPECT_FALSE(all[0].FreeBytes.has_value());
    EXPECT_EQ(all[1].Media, MediaKind::Nvme);
    EXPECT_GT(all[1].SizeBytes, 0);
}

TEST_F(LinuxMountEnumeratorTest, AnUnreadableTableGivesEmptyLists)
{
    const LinuxMountEnumerator enumerator(m_dir.PathString() + "/missing");
    EXPECT_TRUE(enumerator.EnumerateUnder("/").empty());
    EXPECT_TRUE(enumerator.EnumerateAutoExcludedUnder("/").empty());
    EXPECT_TRUE(enumerator.EnumerateAll().empty());
    EXPECT_FALSE(LinuxMountEnumerator::ReadSysFile(m_dir.PathString()).has_value())
        << "a directory cannot be read";
}

TEST_F(LinuxMountEnumeratorTest, TheFactoryReadsThisMachinesTable)
{
    const auto enumerator = MountEnumeratorFactory::Create();
    ASSERT_NE(enumerator, nullptr);
    const auto all = enumerator->EnumerateAll();
    // Mounts differ from machine to machine, so only the root is looked for.
    EXPECT_NE(std::find_if(all.begin(), all.end(), [](const auto& m) { return m.Path == "/"; }),
              all.end());
    EXPECT_TRUE(enumerator->EnumerateUnder("/nonexistent-harkel-root").empty());
}

TEST(MountInfoTest, TextFormAndCaseInsensitiveTypeSets)
{
    const MountInfo info{"/mnt/x", "nfs", 10, true, std::nullopt, std::nullopt, MediaKind::Ssd};
    // Absent optionals print as nothing after the equals sign, and booleans are capitalised.
    EXPECT_EQ(info.ToString(), "MountInfo { Path = /mnt/x, FilesystemType = nfs, SizeBytes = 10, "
                               "IsNetworkMount = True, Label = , FreeBytes = , Media = Ssd }");
    MountInfo withFree = info;
    withFree.FreeBytes = 4;
    withFree.IsNetworkMount = false;
    EXPECT_NE(withFree, info);
    EXPECT_EQ(withFree.ToString(), "MountInfo { Path = /mnt/x, FilesystemType = nfs, "
                                   "SizeBytes = 10, IsNetworkMount = False, Label = , "
                                   "FreeBytes = 4, Media = Ssd }");

    // The exact sizes are pinned, so adding or removing a type means changing these numbers too.
    EXPECT_EQ(MountInfo::NetworkFilesystemTypes().Size(), 18u);
    EXPECT_EQ(MountInfo::PseudoFilesystemTypes().Size(), 25u);
    EXPECT_TRUE(MountInfo::NetworkFilesystemTypes().Contains("NFS4"));
    EXPECT_TRUE(MountInfo::NetworkFilesystemTypes().Contains("Fuse.SSHFS"));
    EXPECT_TRUE(MountInfo::PseudoFilesystemTypes().Contains("Tmpfs"));
    // Apart from case, the whole name must match: "fuse" is not accepted for "fuse.sshfs", and a
    // trailing space is not trimmed.
    EXPECT_FALSE(MountInfo::NetworkFilesystemTypes().Contains("fuse"));
    EXPECT_FALSE(MountInfo::PseudoFilesystemTypes().Contains("fuse"));
    EXPECT_FALSE(MountInfo::PseudoFilesystemTypes().Contains("tmpfs "));
}

} // namespace
} // namespace harkel::core
