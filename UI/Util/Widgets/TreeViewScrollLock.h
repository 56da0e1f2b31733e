#pragma once

class QTreeView;

namespace harkel::ui {

// Replaces a tree view's own scrolling to a newly selected item by a narrower one: only the
// selected item's row is brought into view, vertically by the least movement (the item's
// expanded children below it are not considered), and the view scrolls sideways only when what
// the item shows lies wholly outside it, then so that its left edge meets the viewport's left.
//
// Attach switches the view's automatic scrolling to the current item off and scrolls to the
// selection once per selection change, posted so that the view has laid the change out first.
// The vertical scroll runs per pixel. Through a restyle (a density or font change) that gives
// the rows other heights, the selected row keeps its place in the viewport, as far as it can.
//
// UI thread only. Attach once, after the view has its model (before, it is a programming error:
// an assertion, or std::logic_error in a release build); a later model is followed. Nothing to
// detach: the connections end with the view.
namespace TreeViewScrollLock {

void Attach(QTreeView* tree);

// The scroll itself, for the selection as it is now; nothing without a selected, laid-out item.
void ScrollSelectionIntoView(QTreeView* tree);

} // namespace TreeViewScrollLock
} // namespace harkel::ui
