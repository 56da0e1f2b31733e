/*
 * Runs AfterFirstFrame against real windows in the three ways a wait for a first frame can end:
 * the window paints, it is never exposed, or it is deleted. Nothing happens until the event loop
 * turns, so each test queues the work and then waits with QTest.
 */
#include "UI/Util/Widgets/AfterFirstFrame.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>

namespace harkel::ui {
namespace {

class FirstFrameWindow final : public QWidget
{
public:
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++Paints; }
};

TEST(AfterFirstFrameTest, RunsOnceAfterTheWindowsFirstPaint)
{
    FirstFrameWindow window;
    window.resize(120, 80);
    window.show();
    // Stays empty until the work runs; the ASSERT on the wait ends the test before an empty value
    // could be read.
    std::optional<int> paintsWhenRun;
    int runs = 0;
    AfterFirstFrame::Run(&window, [&] {
        paintsWhenRun = window.Paints;
        ++runs;
    });
    EXPECT_EQ(runs, 0); // posted, never run from the call itself

    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    EXPECT_GE(*paintsWhenRun, 1);
    // Hiding and showing again gives the window another chance to paint, which must not run the
    // work a second time.
    window.hide();
    window.show();
    QTest::qWait(50);
    EXPECT_EQ(runs, 1);
}

// Takes a window's expose events before anyone else sees them, as for a window that stays hidden.
class FirstFrameExposeBlocker final : public QObject
{
protected:
    // Returning true stops an expose event here; other events pass on.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Expose; }
};

TEST(AfterFirstFrameTest, RunsTheWorkOfAWindowNeverExposedAfterAWhile)
{
    FirstFrameWindow window;
    window.show();
    bool ran = false;
    AfterFirstFrame::Run(&window, [&] { ran = true; });
    FirstFrameExposeBlocker blocker; // installed last, so it sees the events first
    // The native window exists only once show() has been called.
    window.windowHandle()->installEventFilter(&blocker);

    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 10000));
    window.windowHandle()->removeEventFilter(&blocker);
}

TEST(AfterFirstFrameTest, DropsTheWorkWhenTheWindowGoesFirst)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "never shown");
        auto* window = new FirstFrameWindow;
        if (shown)
            window->show();
        bool ran = false;
        AfterFirstFrame::Run(window, [&] { ran = true; });
        delete window;
        // Without this turn of the event loop, the check would pass even with the work still
        // queued.
        QTest::qWait(50);
        EXPECT_FALSE(ran);
    }
}

} // namespace
} // namespace harkel::ui
