/*
 * Checks the arithmetic that maps a treemap's world to the screen: a screen position is the world
 * position times the zoom plus the offset, and at zoom 1 the world is as large as the view.
 * Zooming picks offsets that hold the point under the pointer, and panning adds to them. Both keep
 * each offset between view - view * zoom and 0, so that no gap opens at an edge. SetViewSize
 * leaves the offsets alone, so ClampOffset has to follow it.
 */
#include "UI/Treemap/TreemapViewport.h"

#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

// The size comes first because the limits for the offsets are worked out from it.
TreemapViewport MakeViewport(double width, double height)
{
    TreemapViewport viewport;
    viewport.SetViewSize(width, height);
    return viewport;
}

void ExpectOffsets(const TreemapViewport& viewport, double x, double y)
{
    EXPECT_DOUBLE_EQ(viewport.OffsetX(), x);
    EXPECT_DOUBLE_EQ(viewport.OffsetY(), y);
}

TEST(TreemapViewportTest, ZoomAtKeepsTheWorldPointUnderThePointer)
{
    TreemapViewport viewport = MakeViewport(400, 300);
    const QPointF centre(200, 150);
    const QPointF before = viewport.ScreenToWorld(centre);
    viewport.ZoomAt(centre, 1.4);
    EXPECT_DOUBLE_EQ(viewport.Zoom(), 1.4);
    const QPointF after = viewport.ScreenToWorld(centre);
    EXPECT_DOUBLE_EQ(after.x(), before.x());
    EXPECT_DOUBLE_EQ(after.y(), before.y());
    // World x 200 lies at 200 * 1.4 = 280 before the offset, so -80 brings it back to 200;
    // likewise y gets 150 - 210 = -60.
    ExpectOffsets(viewport, 200 - 200 * 1.4, 150 - 150 * 1.4);

    const QPointF point(37, 251);
    const QPointF world = viewport.ScreenToWorld(point);
    viewport.ZoomAt(point, 2.5);
    // The second argument is a factor on the current zoom, not a new zoom: 1.4 * 2.5 = 3.5.
    EXPECT_DOUBLE_EQ(viewport.Zoom(), 3.5);
    EXPECT_NEAR(viewport.ScreenToWorld(point).x(), world.x(), 1e-9);
    EXPECT_NEAR(viewport.ScreenToWorld(point).y(), world.y(), 1e-9);
}

TEST(TreemapViewportTest, ZoomStaysBetweenOneAndSixtyFour)
{
    TreemapViewport viewport = MakeViewport(400, 300);
    viewport.ZoomAt(QPointF(100, 100), 1 / 1.4); // out from 1: nothing moves
    EXPECT_EQ(viewport.Zoom(), 1);
    ExpectOffsets(viewport, 0, 0);

    // 1.4^12 is about 57 and 1.4^13 about 79, so the limit is reached on the 13th turn and the
    // rest must leave it there.
    for (int i = 0; i < 40; ++i)
        viewport.ZoomAt(QPointF(0, 0), 1.4); // about the corner: offsets stay 0
    EXPECT_EQ(viewport.Zoom(), 64);
    ExpectOffsets(viewport, 0, 0);

    // At the limit a zoom changes nothing, not even a clamp that a smaller view would need.
    viewport.Pan(-1000, -1000);
    // Within the limits, which at zoom 64 go down to 400 - 400 * 64 = -25200 across.
    ExpectOffsets(viewport, -1000, -1000);
    viewport.SetViewSize(10, 10);
    viewport.ZoomAt(QPointF(300, 200), 1.4);
    ExpectOffsets(viewport, -1000, -1000);
    viewport.ClampOffset();
    // The lower limit for the new size is 10 - 10 * 64 = -630.
    ExpectOffsets(viewport, -630, -630);
}

TEST(TreemapViewportTest, PanIsClampedSoTheWorldCoversTheView)
{
    TreemapViewport viewport = MakeViewport(400, 300);
    viewport.ZoomAt(QPointF(0, 0), 2);
    viewport.Pan(-1000, -1000);
    // The lower limits are 400 - 400 * 2 = -400 and 300 - 300 * 2 = -300.
    ExpectOffsets(viewport, -400, -300);
    viewport.Pan(1000, 1000);
    ExpectOffsets(viewport, 0, 0);
    viewport.Pan(-30, -20);
    ExpectOffsets(viewport, -30, -20);

    // At zoom 1 nothing can move.
    TreemapViewport flat = MakeViewport(400, 300);
    flat.Pan(-50, 50);
    ExpectOffsets(flat, 0, 0);
}

TEST(TreemapViewportTest, MapsBetweenWorldAndScreen)
{
    TreemapViewport viewport = MakeViewport(400, 300);
    viewport.ZoomAt(QPointF(400, 300), 2); // offsets (-400, -300)
    ExpectOffsets(viewport, -400, -300);

    // Screen 0 maps to (0 + 400) / 2 = 200 across and (0 + 300) / 2 = 150 down, and the size is
    // halved.
    EXPECT_EQ(viewport.VisibleWorldRect(400, 300), QRectF(200, 150, 200, 150));
    // x is 250 * 2 - 400 = 100 and y is 200 * 2 - 300 = 100; the size only scales, without the
    // offset.
    EXPECT_EQ(viewport.WorldToScreen(QRectF(250, 200, 10, 5)), QRectF(100, 100, 20, 10));
    EXPECT_EQ(viewport.ScreenToWorld(QPointF(100, 100)), QPointF(250, 200));

    // Reset keeps the view size.
    viewport.Reset();
    EXPECT_EQ(viewport.Zoom(), 1);
    ExpectOffsets(viewport, 0, 0);
    EXPECT_EQ(viewport.ViewWidth(), 400);
    EXPECT_EQ(viewport.ViewHeight(), 300);
    EXPECT_EQ(viewport.VisibleWorldRect(400, 300), QRectF(0, 0, 400, 300));
}

TEST(TreemapViewportTest, ClampFollowsANewViewSize)
{
    TreemapViewport viewport = MakeViewport(400, 300);
    viewport.ZoomAt(QPointF(400, 300), 2);
    viewport.SetViewSize(100, 100); // a smaller control after a layout
    viewport.ClampOffset();
    // The old offsets (-400, -300) exceed the new limit of 100 - 100 * 2 = -100.
    ExpectOffsets(viewport, -100, -100);
}

} // namespace
} // namespace harkel::ui
