/*
 * Checks the texts and numbers that a disk entry shows for a mounted volume. Mount() fills a
 * MountInfo with invented values, DiskOptionViewModel wraps it, and the tests compare its getters
 * with literal strings and percentages.
 */
#include "UI/ViewModels/DiskOptionViewModel.h"

#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

using core::MediaKind;
using core::MountInfo;

constexpr std::int64_t GB = 1024LL * 1024 * 1024;

// An empty free means that the free space is unknown, which is not the same as 0: the nfs4 case
// then shows the size alone, while the tmpfs case still shows a used part.
MountInfo Mount(std::string type, std::int64_t size, std::optional<std::int64_t> free,
                MediaKind media = MediaKind::Unknown, bool network = false)
{
    MountInfo mount;
    mount.Path = "/mnt/x";
    mount.FilesystemType = std::move(type);
    mount.SizeBytes = size;
    mount.FreeBytes = free;
    mount.Media = media;
    mount.IsNetworkMount = network;
    return mount;
}

TEST(DiskOptionViewModelTest, MetaLabelCapacityAndUsedShare)
{
    // 500 GB with 200 GB free leaves 300 GB used, and 300 / 500 is 60 percent. A size of 0 has no
    // capacity to show and gives 0 percent, not a division by zero.
    const struct
    {
        MountInfo mount;
        const char* meta;
        bool hasCapacity;
        double usedPercent;
    } cases[] = {
        {Mount("ext4", 500 * GB, 200 * GB, MediaKind::Ssd), "[ext4, SSD, 300.0 GB used / 500.0 GB]",
         true, 60.0},
        {Mount("nfs4", 1024 * GB, std::nullopt, MediaKind::Unknown, true),
         "[nfs4, 1.0 TB] (network)", false, 0.0},
        // More free than the size: nothing counts as used.
        {Mount("xfs", 1 * GB, 2 * GB, MediaKind::Hdd), "[xfs, HDD, 0.0 B used / 1.0 GB]", true,
         0.0},
        {Mount("tmpfs", 0, 0), "[tmpfs, 0.0 B used / 0.0 B]", false, 0.0},
        {Mount("btrfs", 4 * GB, 1 * GB, MediaKind::Nvme, true),
         "[btrfs, NVMe, 3.0 GB used / 4.0 GB] (network)", true, 75.0},
    };
    for (const auto& c : cases) {
        const DiskOptionViewModel disk(c.mount);
        EXPECT_EQ(disk.MetaLabel(), QString::fromUtf8(c.meta));
        EXPECT_EQ(disk.HasCapacity(), c.hasCapacity) << c.meta;
        EXPECT_DOUBLE_EQ(disk.UsedPercent(), c.usedPercent) << c.meta;
    }
}

TEST(DiskOptionViewModelTest, LabelAndPath)
{
    MountInfo mount = Mount("ext4", GB, GB);
    // The last two bytes are one accented letter in UTF-8: Path() decodes them for display,
    // Mount() hands the bytes back unchanged.
    mount.Path = "/media/caf\xc3\xa9";
    EXPECT_EQ(DiskOptionViewModel(mount).Path(), QStringLiteral("/media/caf\u00e9"));
    EXPECT_EQ(DiskOptionViewModel(mount).Mount().Path, "/media/caf\xc3\xa9");
    EXPECT_FALSE(DiskOptionViewModel(mount).HasLabel());
    EXPECT_FALSE(DiskOptionViewModel(mount).Label());
    // An empty label counts as none, like a missing one.
    mount.Label = "";
    EXPECT_FALSE(DiskOptionViewModel(mount).HasLabel());
    mount.Label = "Data";
    EXPECT_TRUE(DiskOptionViewModel(mount).HasLabel());
    EXPECT_EQ(DiskOptionViewModel(mount).Label(), QStringLiteral("Data"));
}

TEST(DiskOptionViewModelTest, MediaTags)
{
    EXPECT_EQ(DiskOptionViewModel::MediaTag(MediaKind::Hdd), QStringLiteral("HDD"));
    EXPECT_EQ(DiskOptionViewModel::MediaTag(MediaKind::Ssd), QStringLiteral("SSD"));
    EXPECT_EQ(DiskOptionViewModel::MediaTag(MediaKind::Nvme), QStringLiteral("NVMe"));
    EXPECT_EQ(DiskOptionViewModel::MediaTag(MediaKind::Unknown), QString());
    // A number that matches none of the kinds above gets no tag, as Unknown does.
    EXPECT_EQ(DiskOptionViewModel::MediaTag(static_cast<MediaKind>(9)), QString());
}

} // namespace
} // namespace harkel::ui
