/*
 * Checks that TryAdd accepts a pair of numbers once, on one thread and when several compete for
 * it.
 */
#include "Core/Scanning/HardlinkTracker.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace harkel::core {
namespace {

TEST(HardlinkTrackerTest, AnswersTrueOnlyForTheFirstOfEachPair)
{
    HardlinkTracker tracker;
    EXPECT_TRUE(tracker.TryAdd(1, 42));
    EXPECT_FALSE(tracker.TryAdd(1, 42));
    EXPECT_TRUE(tracker.TryAdd(2, 42)) << "the same inode number on another volume";
    EXPECT_TRUE(tracker.TryAdd(1, 43));
    EXPECT_EQ(tracker.Count(), 3u);
}

TEST(HardlinkTrackerTest, ExactlyOneOfManyThreadsWinsEachPair)
{
    HardlinkTracker tracker;
    // k determines both numbers, so there are 5000 different pairs; six threads make 30,000
    // attempts, of which 5000 may win.
    constexpr int Keys = 5000;
    std::atomic<int> wins{0};
    {
        // The inner block ends the vector's life, which joins the threads before the totals are
        // read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 6; ++t) {
            threads.emplace_back([&] {
                for (int k = 0; k < Keys; ++k)
                    wins += tracker.TryAdd(k % 3, k) ? 1 : 0;
            });
        }
    }
    EXPECT_EQ(wins.load(), Keys);
    EXPECT_EQ(tracker.Count(), static_cast<std::size_t>(Keys));
}

} // namespace
} // namespace harkel::core
