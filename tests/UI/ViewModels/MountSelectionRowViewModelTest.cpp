/*
 * Checks one row of the mount selection: the text it builds from a mount, the change notices it
 * sends, and how linked rows keep their checks consistent. Rows work alone until LinkNested ties
 * them together by path; from then on, setting one row can change others.
 */
#include "UI/ViewModels/MountSelectionRowViewModel.h"

#include "Support/Qt/ViewModelTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace harkel::ui {
namespace {

TEST(MountSelectionRowViewModelTest, ShowsTypeAndSizeAndAnnouncesOnlyRealChecks)
{
    core::MountInfo mount;
    mount.Path = "/home/data";
    mount.FilesystemType = "ext4";
    // 2^31 bytes, one more than a 32-bit int holds, so the LL suffix keeps the product from
    // overflowing.
    mount.SizeBytes = 2LL * 1024 * 1024 * 1024;
    mount.FreeBytes = 1024; // not shown here
    mount.Label = "";
    MountSelectionRowViewModel row(mount);
    EXPECT_EQ(row.MetaLabel(), QStringLiteral("[ext4, 2.0 GB]"));
    EXPECT_EQ(row.Path(), QStringLiteral("/home/data"));
    EXPECT_FALSE(row.HasLabel());

    test::PropertyLog log(row);
    EXPECT_FALSE(row.IsChecked());
    // Already false, so this must add nothing to the log; of the three calls only the next one
    // changes the value.
    row.SetIsChecked(false);
    row.SetIsChecked(true);
    row.SetIsChecked(true);
    EXPECT_TRUE(row.IsChecked());
    EXPECT_EQ(log.Names(), QStringList{QStringLiteral("IsChecked")});
}

// A mount inside another is reached only through it: the rows never offer a checked mount below
// an unchecked one.
TEST(MountSelectionRowViewModelTest, NestedRowsFollowTheMountsTheyLieIn)
{
    const auto row = [](const char* path, bool checked) {
        core::MountInfo mount;
        mount.Path = path;
        auto model = std::make_unique<MountSelectionRowViewModel>(mount);
        model->SetIsChecked(checked);
        return model;
    };
    const auto net = row("/net", false);
    const auto inner = row("/net/inner", true);
    const auto deeper = row("/net/inner/deeper", true);
    // Shares the characters "/net" but lies beside it, so a bare string prefix test would wrongly
    // uncheck it.
    const auto beside = row("/network", true);
    MountSelectionRowViewModel::LinkNested({net.get(), inner.get(), deeper.get(), beside.get()});
    EXPECT_FALSE(inner->IsChecked()); // at once
    EXPECT_FALSE(deeper->IsChecked());
    EXPECT_TRUE(beside->IsChecked());

    // Checking spreads upward to both enclosing mounts.
    deeper->SetIsChecked(true);
    EXPECT_TRUE(inner->IsChecked());
    EXPECT_TRUE(net->IsChecked());
    // Unchecking spreads downward only.
    inner->SetIsChecked(false);
    EXPECT_FALSE(deeper->IsChecked());
    EXPECT_TRUE(net->IsChecked());
    EXPECT_TRUE(beside->IsChecked());
}

} // namespace
} // namespace harkel::ui
