/*
 * Checks the list of entries that a scan could not read. The view model takes the issues once,
 * sorts them by path and labels them by kind, and both the header count and the copied text are
 * built from those rows. The header groups digits by the default locale, so its test fixes one.
 */
#include "UI/ViewModels/ScanIssuesViewModel.h"

#include "Support/Qt/ViewModelTestSupport.h"

#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

using core::ScanIssue;
using core::ScanIssueKind;

// Reduces the rows to their paths in display order, so that one comparison checks the whole sort.
QStringList Paths(const ScanIssuesViewModel& vm)
{
    QStringList paths;
    for (const auto& row : vm.Rows())
        paths.append(row.Path());
    return paths;
}

TEST(ScanIssuesViewModelTest, RowsSortedByPathIgnoringCaseAndStable)
{
    const ScanIssuesViewModel vm({{"/b/x", ScanIssueKind::IoError},
                                  {"/_tmp", ScanIssueKind::IoError},
                                  {"/A/first", ScanIssueKind::PermissionDenied},
                                  {"/a/FIRST", ScanIssueKind::IoError},
                                  {"/ab", ScanIssueKind::PermissionDenied}});
    // Letters compare upper-cased: "_" (after "Z") follows every letter.
    EXPECT_EQ(Paths(vm), (QStringList{"/A/first", "/a/FIRST", "/ab", "/b/x", "/_tmp"}));
    // The first two paths are equal when case is ignored. Their labels prove that they kept the
    // order in which they were passed in.
    EXPECT_EQ(vm.Rows()[0].KindLabel(), QStringLiteral("Permission denied"));
    EXPECT_EQ(vm.Rows()[1].KindLabel(), QStringLiteral("I/O error"));
}

TEST(ScanIssuesViewModelTest, HeaderCountsRows)
{
    test::LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto header = [](std::size_t count) {
        return ScanIssuesViewModel(std::vector<ScanIssue>(count, {"/x", ScanIssueKind::IoError}))
            .HeaderText();
    };
    EXPECT_EQ(header(0), QStringLiteral("0 items couldn't be read during the scan."));
    EXPECT_EQ(header(1), QStringLiteral("1 item couldn't be read during the scan."));
    EXPECT_EQ(header(1234), QStringLiteral("1,234 items couldn't be read during the scan."));
}

TEST(ScanIssuesViewModelTest, CopyTextIsOneTabbedLinePerRow)
{
    EXPECT_EQ(ScanIssuesViewModel({}).BuildCopyText(), QString());
    const ScanIssuesViewModel vm(
        {{"/srv/b", ScanIssueKind::IoError}, {"/srv/a", ScanIssueKind::PermissionDenied}});
    // The line break only separates rows, so the last line has none, and the text follows the
    // sorted order and not the input.
    EXPECT_EQ(vm.BuildCopyText(), QStringLiteral("/srv/a\tPermission denied\n/srv/b\tI/O error"));
}

} // namespace
} // namespace harkel::ui
