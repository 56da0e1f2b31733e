/*
 * Runs on the live Qt event loop to check that ticks come between Start and Stop and at no other
 * time, and that an exception thrown by the callback ends up among the captured fatal failures.
 */
#include "UI/Util/DispatcherCoalescer.h"

#include "Support/Qt/ViewModelTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace harkel::ui {
namespace {

using namespace std::chrono_literals;

TEST(DispatcherCoalescerTest, TicksOnlyBetweenStartAndStop)
{
    int ticks = 0;
    DispatcherCoalescer coalescer(1ms, [&] { ++ticks; });
    QTest::qWait(20);
    EXPECT_EQ(ticks, 0); // constructed, not started

    coalescer.Start();
    // Waiting for three ticks, not one, shows that the timer repeats; the 5-second limit only
    // bounds a failing run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));

    coalescer.Stop();
    const int stoppedAt = ticks;
    QTest::qWait(20);
    EXPECT_EQ(ticks, stoppedAt);
}

TEST(DispatcherCoalescerTest, ACallbackFailureGoesToTheFatalHandler)
{
    test::FatalErrorCapture fatal;
    DispatcherCoalescer coalescer(0ms, [] { throw std::runtime_error("tick failed"); });
    coalescer.Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fatal.Failures().empty(); }, 5000));
    coalescer.Stop();
    EXPECT_EQ(fatal.Failures()[0].message, "tick failed");
}

} // namespace
} // namespace harkel::ui
