/*
 * Checks the arithmetic that turns three pane switches and two stored widths into grid columns,
 * and the rule for accepting a dragged width. One pane takes the star column and fills the free
 * space: the tree when it is alone, otherwise the middle column. The remaining panes get their
 * stored pixel width or 0.
 */
#include "UI/ViewModels/PaneLayout.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace harkel::ui {

// GoogleTest finds this through argument-dependent lookup when a comparison of two lengths fails,
// so it has to stay outside the unnamed namespace below.
void PrintTo(const GridLength& length, std::ostream* out)
{
    switch (length.Kind) {
    case GridLength::Unit::Star:
        *out << length.Value << "*";
        break;
    case GridLength::Unit::Auto:
        *out << "Auto";
        break;
    case GridLength::Unit::Pixel:
        *out << length.Value << "px";
        break;
    }
}

namespace {

const GridLength Star = GridLength::Stars();
const GridLength Auto = GridLength::Automatic();
GridLength Px(double pixels)
{
    return GridLength::Pixels(pixels);
}

// The columns of the eight combinations of the three panes, with a tree width of 200 and a
// list width of 300.
TEST(PaneLayoutTest, TheEightPaneCombinationsGiveTheirColumns)
{
    struct Case
    {
        bool tree, middle, list;
        GridLength treeColumn;
        bool treeSplitter;
        GridLength middleColumn;
        bool listSplitter;
        // Has a width only when the middle pane and the list are both shown. With the middle pane
        // hidden, the list takes over the star column and this one stays at 0.
        GridLength listColumn;
        // 4 when the middle pane is shown and 2 when it is not, whether or not the list itself is
        // visible.
        int listPaneColumn;
    };
    const Case cases[] = {
        {false, false, false, Px(0), false, Px(0), false, Px(0), 2},
        {true, false, false, Star, false, Px(0), false, Px(0), 2},
        {false, true, false, Px(0), false, Star, false, Px(0), 4},
        {false, false, true, Px(0), false, Star, false, Px(0), 2},
        {true, true, false, Px(200), true, Star, false, Px(0), 4},
        {true, false, true, Px(200), true, Star, false, Px(0), 2},
        {false, true, true, Px(0), false, Star, true, Px(300), 4},
        {true, true, true, Px(200), true, Star, true, Px(300), 4},
    };
    for (const Case& c : cases) {
        const PaneLayout layout{c.tree, c.middle, c.list, 200, 300};
        SCOPED_TRACE(testing::Message()
                     << "tree " << c.tree << ", treemap " << c.middle << ", list " << c.list);
        EXPECT_EQ(layout.TreeIsOnlyPane(), c.tree && !c.middle && !c.list);
        EXPECT_EQ(layout.TreeColumnWidth(), c.treeColumn);
        EXPECT_EQ(layout.TreeSplitterVisible(), c.treeSplitter);
        EXPECT_EQ(layout.TreeSplitterWidth(), c.treeSplitter ? Auto : Px(0));
        EXPECT_EQ(layout.MiddleColumnWidth(), c.middleColumn);
        EXPECT_EQ(layout.ListSplitterVisible(), c.listSplitter);
        EXPECT_EQ(layout.ListSplitterWidth(), c.listSplitter ? Auto : Px(0));
        EXPECT_EQ(layout.ListColumnWidth(), c.listColumn);
        EXPECT_EQ(layout.ListPaneColumn(), c.listPaneColumn);
    }
}

TEST(PaneLayoutTest, AWidthIsTakenOnlyForAShownPaneAndAFiniteRealMove)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        bool visible;
        double proposed;
        bool accepted;
    };
    // The current width is 240, and a move counts from half a pixel in either direction: 240.5 and
    // 239.5 pass, 240.49 and 239.51 do not. The last row shows that a tiny width is accepted as
    // long as it is above zero.
    const Case cases[] = {
        {true, 260, true},     {true, 240.5, true}, {true, 239.5, true},     {true, 240.49, false},
        {true, 239.51, false}, {true, 240, false},  {false, 260, false},     {true, 0, false},
        {true, -20, false},    {true, nan, false},  {true, infinity, false}, {true, 0.5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaneLayout::AcceptsWidth(c.visible, 240, c.proposed), c.accepted)
            << "visible " << c.visible << ", width " << c.proposed;
}

} // namespace
} // namespace harkel::ui
