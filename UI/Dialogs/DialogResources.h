#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPalette>

class QPainter;
class QStyleOptionViewItem;

namespace harkel::ui {

// The resources the item delegates of the dialogs paint with, looked up at each call so that a
// theme or density applied while a dialog is open shows at once.
//
// UI thread only.
namespace DialogResources {

// The family of "FontMono" at the size of "FontSizeMedium" (the application font's where one is
// missing).
QFont MonoFont();

// A path as a row shows it in `room` pixels of `font`: whole, or shortened in the middle, so
// that its end (what tells two mounts apart) still shows.
QString ShortenedPath(const QString& path, const QFont& font, int room);

// The padding of a list row: "DensityPadding" in whole pixels.
QMargins ItemPadding();

// Secondary texts: the text colour at this opacity.
inline constexpr double SecondaryOpacity = 0.7;

// The colours a row's own texts take over its background.
struct RowColours
{
    QColor Text;
    QColor Secondary;
};

// Draws a list row's background as the style does (selection, hover, focus) without its text, and
// returns the colours for the texts drawn over it: `textRole`, or the highlighted text when the row
// is selected, and that at the secondary opacity. `row` is the delegate's initialised option.
RowColours PaintRowBackground(QPainter& painter, QStyleOptionViewItem row,
                              QPalette::ColorRole textRole);

} // namespace DialogResources
} // namespace harkel::ui
