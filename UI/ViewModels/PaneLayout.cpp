/*
 * Turns the pane flags and stored widths into the widths of the five grid columns. While a pane is
 * shown, exactly one column stretches: the tree's own if it stands alone, else the middle one. The
 * methods only read the fields, so they may be called in any order.
 */
#include "UI/ViewModels/PaneLayout.h"

#include <cmath>

namespace harkel::ui {

bool PaneLayout::TreeIsOnlyPane() const
{
    return TreePaneVisible && !MiddlePaneVisible && !ListPaneVisible;
}

GridLength PaneLayout::TreeColumnWidth() const
{
    if (TreeIsOnlyPane())
        return GridLength::Stars();
    return GridLength::Pixels(TreePaneVisible ? TreePaneWidth : 0);
}

bool PaneLayout::TreeSplitterVisible() const
{
    return TreePaneVisible && (MiddlePaneVisible || ListPaneVisible);
}

GridLength PaneLayout::TreeSplitterWidth() const
{
    return TreeSplitterVisible() ? GridLength::Automatic() : GridLength::Pixels(0);
}

GridLength PaneLayout::MiddleColumnWidth() const
{
    // Stretches for the list alone as well, because ListPaneColumn then places the list here.
    return MiddlePaneVisible || ListPaneVisible ? GridLength::Stars() : GridLength::Pixels(0);
}

bool PaneLayout::ListSplitterVisible() const
{
    return MiddlePaneVisible && ListPaneVisible;
}

GridLength PaneLayout::ListSplitterWidth() const
{
    return ListSplitterVisible() ? GridLength::Automatic() : GridLength::Pixels(0);
}

GridLength PaneLayout::ListColumnWidth() const
{
    return GridLength::Pixels(ListSplitterVisible() ? ListPaneWidth : 0);
}

int PaneLayout::ListPaneColumn() const
{
    return MiddlePaneVisible ? 4 : 2;
}

bool PaneLayout::AcceptsWidth(bool paneVisible, double current, double proposed)
{
    // With a current width of 240, a proposed 240.4 is refused and 240.5 taken.
    return paneVisible && std::isfinite(proposed) && proposed > 0 &&
           std::abs(proposed - current) >= 0.5;
}

} // namespace harkel::ui
