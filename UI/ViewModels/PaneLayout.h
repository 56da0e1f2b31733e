#pragma once

#include "UI/ViewModels/GridLength.h"

namespace harkel::ui {

// The main window's three panes (tree, treemap, list) as flags and widths, and the five columns
// of the content grid they give: tree, splitter, treemap, splitter, list. With the treemap
// hidden, the list takes the middle column and its own column collapses.
//
// A plain value; every member is computed from the five fields on each call.
struct PaneLayout
{
    bool TreePaneVisible = true;
    bool MiddlePaneVisible = true; // the treemap
    bool ListPaneVisible = true;
    double TreePaneWidth = 240; // pixels
    double ListPaneWidth = 320; // pixels

    // The tree pane is shown and the two others are not: it takes the whole width.
    bool TreeIsOnlyPane() const;
    GridLength TreeColumnWidth() const;
    bool TreeSplitterVisible() const;
    GridLength TreeSplitterWidth() const;
    GridLength MiddleColumnWidth() const;
    bool ListSplitterVisible() const;
    GridLength ListSplitterWidth() const;
    GridLength ListColumnWidth() const;
    // The grid column of the list pane: 4 beside the treemap, else 2 (the middle column).
    int ListPaneColumn() const;

    // Whether a splitter's new pixel width of a pane is taken: the pane is shown, and the width
    // is finite, greater than 0 and at least half a pixel away from the current one (so a drag
    // that moved nothing saves nothing).
    static bool AcceptsWidth(bool paneVisible, double current, double proposed);

    bool operator==(const PaneLayout&) const = default;
};

} // namespace harkel::ui
