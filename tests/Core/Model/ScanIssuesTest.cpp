/*
 * Checks that a list of scan problems keeps each record, repeats included, and loses none when
 * several threads add at once.
 */
#include "Core/Model/ScanIssues.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace harkel::core {
namespace {

TEST(ScanIssuesTest, KeepsDuplicatesAndTheDeniedFlag)
{
    ScanIssues issues;
    EXPECT_EQ(issues.Count(), 0);
    EXPECT_FALSE(issues.HasPermissionDenied());

    // Count is of reports, not of distinct paths: "/p" twice and "/q" once make 3.
    issues.RecordInaccessible("/p", true);
    issues.RecordInaccessible("/p", true);
    issues.RecordInaccessible("/q", false);
    EXPECT_EQ(issues.Count(), 3);
    EXPECT_TRUE(issues.HasPermissionDenied()) << "an I/O error after a denial keeps the flag";

    int denied = 0;
    for (const ScanIssue& issue : issues.Items())
        denied += issue.Kind == ScanIssueKind::PermissionDenied ? 1 : 0;
    EXPECT_EQ(denied, 2);
}

TEST(ScanIssuesTest, RecordsFromManyThreads)
{
    ScanIssues issues;
    {
        // Leaving this block joins the threads, so the counts below see all 4 * 500 records.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 500; ++i)
                    issues.RecordInaccessible("/x", i % 2 == 0);
            });
    }
    EXPECT_EQ(issues.Count(), 2000);
    EXPECT_EQ(issues.Items().size(), 2000u);
}

} // namespace
} // namespace harkel::core
