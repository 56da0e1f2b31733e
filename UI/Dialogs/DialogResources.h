#pragma once

#include <QFont>
#include <QMargins>

namespace harkel::ui {

// The resources the item delegates of the dialogs paint with, looked up at each call so that a
// theme or density applied while a dialog is open shows at once.
//
// UI thread only.
namespace DialogResources {

// The family of "FontMono" at the size of "FontSizeMedium" (the application font's where one is
// missing).
QFont MonoFont();

// The padding of a list row: "DensityPadding" in whole pixels.
QMargins ItemPadding();

// Secondary texts: the text colour at this opacity.
inline constexpr double SecondaryOpacity = 0.7;

} // namespace DialogResources
} // namespace harkel::ui
