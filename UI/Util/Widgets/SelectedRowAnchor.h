#pragma once

class QAbstractItemView;

namespace harkel::ui {

// Keeps an item view's selected row where it was in the viewport through a restyle (a density
// or font change), which lays the rows out at other heights while the view keeps its scroll
// offset: the row's place is noted before the view takes the change, and the view scrolled back
// to it once it has laid itself out again, as far as it can. A view that scrolls by whole rows
// (of one height) comes as near as whole rows allow, with the row still wholly in view.
//
// UI thread only. The anchor is a child of the view and ends with it; attach once.
namespace SelectedRowAnchor {

void Attach(QAbstractItemView* view);

} // namespace SelectedRowAnchor
} // namespace harkel::ui
