#include "UI/ViewModels/MountSelectionRowViewModel.h"

#include "Support/Qt/ViewModelTestSupport.h"

#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

TEST(MountSelectionRowViewModelTest, ShowsTypeAndSizeAndAnnouncesOnlyRealChecks)
{
    core::MountInfo mount;
    mount.Path = "/home/data";
    mount.FilesystemType = "ext4";
    mount.SizeBytes = 2LL * 1024 * 1024 * 1024;
    mount.FreeBytes = 1024; // not shown here
    mount.Label = "";
    MountSelectionRowViewModel row(mount);
    EXPECT_EQ(row.MetaLabel(), QStringLiteral("[ext4, 2.0 GB]"));
    EXPECT_EQ(row.Path(), QStringLiteral("/home/data"));
    EXPECT_FALSE(row.HasLabel());

    test::PropertyLog log(row);
    EXPECT_FALSE(row.IsChecked());
    row.SetIsChecked(false);
    row.SetIsChecked(true);
    row.SetIsChecked(true);
    EXPECT_TRUE(row.IsChecked());
    EXPECT_EQ(log.Names(), QStringList{QStringLiteral("IsChecked")});
}

} // namespace
} // namespace harkel::ui
