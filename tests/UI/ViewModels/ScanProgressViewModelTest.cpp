/*
 * Checks how scan reports become a status line and a progress fraction. NotifyProgress takes over
 * the counts, and NotifyCompleted then decides from the last report whether the run was done or
 * stopped. After that, NotifyTotalsChanged may still adjust the finished line, while NotifyIdle
 * resets the counts for another run. The expected total and the drive figures are set separately
 * and do not come from the reports.
 */
#include "UI/ViewModels/ScanProgressViewModel.h"

#include "Core/Model/ScanProgress.h"
#include "Support/Qt/ViewModelTestSupport.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

constexpr std::int64_t GiB = 1024LL * 1024 * 1024;

class ScanProgressViewModelTest : public ::testing::Test
{
protected:
    // Digit grouping in the texts depends on the process-wide default locale, so each test starts
    // from US English.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(m_saved); }

    // Fills the report by position and treats one or more issues as a permission denial.
    static core::ScanProgress Report(std::int64_t bytes, std::int64_t items, std::int32_t pending,
                                     std::int32_t busy, std::int32_t issues)
    {
        return {bytes, items, pending, busy, issues, issues > 0};
    }

private:
    // A default-constructed QLocale copies the current default. The fixture is constructed before
    // SetUp runs, so this holds the locale to restore.
    QLocale m_saved;
};

TEST_F(ScanProgressViewModelTest, StatusTextForEachKindOfReport)
{
    // The figures are in units of 1024: 3 * GiB / 2 is 1,610,612,736 bytes and reads as 1.5 GB.
    // The unreadable part appears only above zero, and the free part needs both a finished scan
    // and known drive sizes.
    const struct
    {
        core::ScanProgress report;
        bool drive;
        const char* text;
    } cases[] = {
        {Report(3 * GiB / 2, 12345, 0, 0, 3), true,
         "Done \u00b7 1.5 GB across 12,345 items \u00b7 3 unreadable \u00b7 20.0 GB free of 100.0 "
         "GB"},
        {Report(3 * GiB / 2, 12345, 0, 0, 3), false,
         "Done \u00b7 1.5 GB across 12,345 items \u00b7 3 unreadable"},
        // Any busy worker or pending directory: still scanning, never with the free part.
        {Report(1024, 1, 0, 1, 0), true, "Scanning\u2026 1.0 KB across 1 items"},
        {Report(1024, 1, 2, 0, 1), true,
         "Scanning\u2026 1.0 KB across 1 items \u00b7 1 unreadable"},
        {Report(0, 0, 0, 0, 0), false, "Done \u00b7 0.0 B across 0 items"},
        {Report(0, 1234567, 0, 0, 1000), false,
         "Done \u00b7 0.0 B across 1,234,567 items \u00b7 1,000 unreadable"},
    };
    for (const auto& c : cases) {
        ScanProgressViewModel progress;
        if (c.drive) {
            progress.SetDriveFreeBytes(20 * GiB);
            progress.SetDriveTotalBytes(100 * GiB);
        }
        progress.NotifyProgress(c.report);
        EXPECT_EQ(progress.StatusText(), QString::fromUtf8(c.text));
        // Either count alone keeps the scan going. A worker may still find directories while none
        // are pending, and directories may wait while no worker is busy.
        EXPECT_EQ(progress.IsScanning(),
                  c.report.WorkersBusy > 0 || c.report.DirectoriesPending > 0);
        EXPECT_EQ(progress.TotalItems(), c.report.TotalItems);
        EXPECT_EQ(progress.IssueCount(), c.report.IssueCount);
    }
}

TEST_F(ScanProgressViewModelTest, CountsFollowTheCurrentLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ScanProgressViewModel progress;
    progress.NotifyProgress(Report(0, 12345, 0, 0, 0));
    EXPECT_EQ(progress.StatusText(), QString::fromUtf8("Done \u00b7 0.0 B across 12.345 items"));

    QLocale::setDefault(QLocale::c()); // grouped even where the locale would not group
    progress.NotifyProgress(Report(0, 12346, 0, 0, 0));
    EXPECT_EQ(progress.StatusText(), QString::fromUtf8("Done \u00b7 0.0 B across 12,346 items"));
}

TEST_F(ScanProgressViewModelTest, ProgressNeedsAnExpectedTotalAboveZero)
{
    ScanProgressViewModel progress;
    test::PropertyLog log(progress);
    progress.SetTotalBytes(50);
    // Progress is announced with the total although it stays 0.0 here, because it is derived from
    // it.
    EXPECT_EQ(log.Names(), (QStringList{"TotalBytes", "TotalBytesFormatted", "Progress"}));
    EXPECT_FALSE(progress.HasProgress());
    EXPECT_EQ(progress.Progress(), 0.0);

    log.Clear();
    // Going from no expected total to zero is a change and is announced, but zero still gives no
    // progress, which also avoids dividing by it.
    progress.SetExpectedTotalBytes(0);
    EXPECT_EQ(log.Names(), (QStringList{"ExpectedTotalBytes", "Progress", "HasProgress"}));
    EXPECT_FALSE(progress.HasProgress());

    progress.SetExpectedTotalBytes(200);
    // 50 of 200 bytes is 0.25. The 500 bytes set next would give 2.5 and are capped at 1.0.
    EXPECT_DOUBLE_EQ(progress.Progress(), 0.25);
    progress.SetTotalBytes(500);
    EXPECT_EQ(progress.Progress(), 1.0);
}

TEST_F(ScanProgressViewModelTest, CompletedFillsABarThatCountedLessThanExpected)
{
    const struct
    {
        std::int64_t total;
        std::optional<std::int64_t> expected;
        // The expected total after completion. In the first row it drops from 100 to 60, so that
        // 60 of 60 fills the bar.
        std::optional<std::int64_t> after;
    } cases[] = {
        {60, 100, 60},   // counted less: the bar ends full
        {0, 100, 100},   // nothing counted: left alone
        {100, 100, 100}, // at the expected total: left alone
        {150, 100, 100}, // above: left alone (Progress is capped)
        {60, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ScanProgressViewModel progress;
        progress.SetExpectedTotalBytes(c.expected);
        progress.NotifyProgress(Report(c.total, 1, 1, 1, 0));
        // The second report has no work left. Without it the completion would count as a stopped
        // run and the expected total would stay as it was.
        progress.NotifyProgress(Report(c.total, 1, 0, 0, 0));
        const QString text = progress.StatusText();
        progress.NotifyCompleted();
        EXPECT_EQ(progress.ExpectedTotalBytes(), c.after) << c.total;
        EXPECT_FALSE(progress.IsScanning());
        EXPECT_EQ(progress.StatusText(), text); // the last report's text stays
    }
}

TEST_F(ScanProgressViewModelTest, ARunThatEndsWithWorkLeftWasStopped)
{
    ScanProgressViewModel progress;
    progress.SetExpectedTotalBytes(4 * 1024);
    progress.SetDriveFreeBytes(1024);
    progress.SetDriveTotalBytes(8 * 1024);
    // Seven directories are still pending in the last report before completion, which is what
    // makes the run count as stopped.
    progress.NotifyProgress(Report(1024, 12345, 7, 2, 3));
    test::PropertyLog log(progress);
    progress.NotifyCompleted();
    EXPECT_FALSE(progress.IsScanning());
    EXPECT_EQ(progress.StatusText(),
              "Stopped \u00b7 1.0 KB across 12,345 items \u00b7 3 unreadable");
    // Partial counts: the bar is not filled.
    EXPECT_EQ(progress.ExpectedTotalBytes(), 4 * 1024);
    // The expected total is missing from the list because it did not change. The drive sizes are
    // known, yet a stopped line leaves out the free part.
    EXPECT_EQ(log.Names(), (QStringList{"IsScanning", "StatusText"}));
}

// A delete after the scan: the finished line counts what is left; a full bar stays full.
TEST_F(ScanProgressViewModelTest, ADeleteAfterTheScanUpdatesTheFinishedLine)
{
    const struct
    {
        std::int32_t pendingAtEnd; // work left in the last report: the run was stopped
        const char* text;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {0,
         "Done \u00b7 1.0 KB across 12,000 items \u00b7 3 unreadable \u00b7 1.0 KB free of 8.0 KB",
         1024},
        {7, "Stopped \u00b7 1.0 KB across 12,000 items \u00b7 3 unreadable", 4 * 1024},
    };
    for (const auto& c : cases) {
        ScanProgressViewModel progress;
        progress.SetExpectedTotalBytes(4 * 1024);
        progress.SetDriveFreeBytes(1024);
        progress.SetDriveTotalBytes(8 * 1024);
        // 3 KB of the expected 4 KB are counted. In the finished case, completion lowers the
        // expected total to 3 KB, and the delete below then takes it to 1 KB along with the count.
        // The stopped case keeps 4 KB.
        progress.NotifyProgress(Report(3 * 1024, 12345, c.pendingAtEnd, c.pendingAtEnd ? 1 : 0, 3));
        progress.NotifyCompleted();
        // Passes the new totals and not the difference. The issue count and the Done or Stopped
        // wording carry over from the run.
        progress.NotifyTotalsChanged(1024, 12000);
        EXPECT_EQ(progress.StatusText(), QString::fromUtf8(c.text)) << c.pendingAtEnd;
        EXPECT_EQ(progress.TotalBytes(), 1024);
        EXPECT_EQ(progress.ExpectedTotalBytes(), c.expected) << c.pendingAtEnd;
    }

    // While scanning or idle the line is the reports' own.
    ScanProgressViewModel progress;
    progress.NotifyTotalsChanged(1024, 1);
    EXPECT_EQ(progress.StatusText(), QStringLiteral("Idle"));
    progress.NotifyProgress(Report(3 * 1024, 5, 1, 1, 0));
    const QString scanning = progress.StatusText();
    progress.NotifyTotalsChanged(1024, 1);
    EXPECT_EQ(progress.StatusText(), scanning);
    // During a scan the call is dropped altogether: the byte total also stays at the reported 3
    // KB.
    EXPECT_EQ(progress.TotalBytes(), 3 * 1024);
}

TEST_F(ScanProgressViewModelTest, IdleResetsCountsButKeepsTheExpectedTotal)
{
    ScanProgressViewModel progress;
    test::PropertyLog log(progress);
    progress.NotifyIdle(); // already idle: nothing to announce
    EXPECT_TRUE(log.Names().isEmpty());

    progress.SetExpectedTotalBytes(100);
    progress.NotifyProgress(Report(10, 2, 1, 1, 1));
    // Drops the announcements of the setup, so the list below belongs to NotifyIdle alone.
    log.Clear();
    progress.NotifyIdle();
    // The expected total is absent because it survives the reset, while Progress is announced
    // since the counted bytes fell to 0.
    EXPECT_EQ(log.Names(), (QStringList{"TotalBytes", "TotalBytesFormatted", "Progress",
                                        "TotalItems", "IsScanning", "IssueCount", "StatusText"}));
    EXPECT_EQ(progress.StatusText(), QStringLiteral("Idle"));
    EXPECT_EQ(progress.ExpectedTotalBytes(), 100);
}

} // namespace
} // namespace harkel::ui
