#pragma once

namespace harkel::ui {

// Names every combo box on the accessibility bus as other controls are named: its accessible
// name, else the text of the label whose buddy it is (without the mnemonic's ampersand), and
// only when it has neither by the text it shows. Qt's own combo box interface on Linux gives
// the shown text as the name, so a screen reader finds "Dark" where the user sees "Theme". The
// shown text stays the combo box's value and, for a box that cannot be edited, its text (what
// a screen reader reads after the name: "Theme, Dark"); its popup list stays its child.
//
// UI thread only. Install before the first combo box is asked for its interface (interfaces
// are kept once made); installing again does nothing.
namespace ComboBoxAccessibility {

void Install();

} // namespace ComboBoxAccessibility
} // namespace harkel::ui
