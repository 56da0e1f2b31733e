#pragma once

class QWidget;

namespace harkel::ui {

// The classes of the application style sheet (ApplicationStyler): a widget that takes a class
// takes the look the resources give it, and follows every theme and density change.
//
//     StyleClass::Add(toolbar, StyleClass::Toolbar);
//
// Containers with a padding (Toolbar, StatusBar, Banner) should be QFrames whose layouts have
// no margins of their own: the padding is the frame's contents margin.
namespace StyleClass {

// Surfaces.
inline constexpr char Toolbar[] =
    "Toolbar"; // "BrushBackgroundToolbar", padding "DensityPadding", min height 44
inline constexpr char StatusBar[] =
    "StatusBar"; // "BrushBackgroundStatus", padding "DensityPaddingButtonSmall"
inline constexpr char Banner[] =
    "Banner"; // "BrushBackgroundPanel", a "BrushSplitter" line below, padding 10,6
inline constexpr char Panel[] =
    "Panel"; // "BrushBackgroundPanel" (tree and list panes, their views too)
inline constexpr char TreemapPane[] = "TreemapPane"; // "BrushBackgroundPrimary"

// Button paddings. Buttons take "DensityPaddingButton", or "DensityPaddingDialogButton" inside
// a QDialog, unless a class says otherwise.
inline constexpr char Button[] = "Button";             // "DensityPaddingButton"
inline constexpr char SmallButton[] = "SmallButton";   // "DensityPaddingButtonSmall"
inline constexpr char DialogButton[] = "DialogButton"; // "DensityPaddingDialogButton"
inline constexpr char FlatButton[] = "FlatButton";     // transparent background and border

// Text.
inline constexpr char Muted[] = "Muted";         // "BrushTextMuted"
inline constexpr char Warning[] = "Warning";     // "BrushTextWarning"
inline constexpr char Secondary[] = "Secondary"; // the text colour at opacity 0.7
inline constexpr char Mono[] = "Mono";           // the family of "FontMono"
inline constexpr char Heading[] = "Heading";     // "FontSizeLarge", weight 600
inline constexpr char Small[] = "Small";         // "FontSizeSmall"

// The Qt property that holds a widget's classes (a QStringList).
inline constexpr char PropertyName[] = "styleClass";

// Adds the class to the widget's classes (and restyles it if it is already styled).
void Add(QWidget* widget, const char* styleClass);

} // namespace StyleClass
} // namespace harkel::ui
