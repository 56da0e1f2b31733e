#pragma once

class QWidget;

namespace harkel::ui {

// Shows assistive technology only what the user sees of the program's plain containers
// (QWidget, QFrame, QDialog and QSplitter, and classes of the program's own derived from them
// without an interface of their own): a child that is hidden (the issues banner while there
// are no issues, a pane turned off) or marked decorative (a separator glyph, a field name that
// its value already carries) is no child on the accessibility bus. A child shown or hidden
// later is announced as added or removed. Roles, names and everything else stay Qt's.
//
// UI thread only. Install before the first container is asked for its interface (interfaces are
// kept once made); installing again does nothing.
namespace ContainerAccessibility {

void Install();

// Leaves the widget out of its container's children on the accessibility bus (installs too).
void SetDecorative(QWidget* widget);
bool IsDecorative(const QWidget* widget);

} // namespace ContainerAccessibility
} // namespace harkel::ui
