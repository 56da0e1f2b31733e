#pragma once

#include "UI/Treemap/TreemapTile.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class QFontMetricsF;

namespace harkel::ui {

class TreemapLabelCache;

// Where the treemap writes a tile's label: which lines (name, size, date, "+count"), cut to the
// tile's width, and where each goes on screen. No painting: the control blits the lines' images
// from a TreemapLabelCache.
//
// Stateless; any thread (a Measure and its cache belong to one thread at a time).
class TreemapLabelLayout
{
public:
    static constexpr double MinWidth = 60;  // screen pixels; a smaller tile has no label
    static constexpr double MinHeight = 20; // screen pixels
    static constexpr double Inset = 4;      // from the tile's edges

    // One line of a tile label: its text as drawn and where (top-left, measured width, line
    // height), in screen pixels.
    struct Line
    {
        QString Text;
        QRectF Rect;
    };

    // Measures label texts: through a cache when painting, directly for a one-off layout. With
    // cachedOnly (past a paint's budget) only texts the cache has measured already are: any other
    // marks the label missed.
    class Measure
    {
    public:
        Measure(const QFontMetricsF& metrics, TreemapLabelCache* cache, bool cachedOnly = false)
            : m_metrics(metrics), m_cache(cache), m_cachedOnly(cachedOnly)
        {}

        double Width(const QString& text) const;
        QString Elided(const QString& text, double width) const;
        bool Missed() const { return m_missed; }

    private:
        const QFontMetricsF& m_metrics;
        TreemapLabelCache* m_cache;
        bool m_cachedOnly;
        mutable bool m_missed = false;
    };

    // The label of a tile at a screen rectangle: none below MinWidth x MinHeight; a header (name
    // and size in the top band, or "+count" for an aggregate) for directories and aggregates; a
    // centred block of name, size and date for files and free space. Lines are lineHeight high
    // and single: line breaks in a name show as spaces, and a line too wide is cut with an
    // ellipsis.
    static std::vector<Line> Layout(const TreemapTile& tile, const QRectF& screen,
                                    const Measure& measure, double lineHeight);
    // The same, measured in a font of fontSize pixels.
    static std::vector<Line> Layout(const TreemapTile& tile, const QRectF& screen,
                                    const QFont& font, double fontSize);

    // A line is fontSize * 14 / 11 high.
    static double LineHeight(double fontSize);
    // How far below a line box's top its text's image starts, to centre the text in the box.
    static double LineTop(const QFontMetricsF& metrics, double lineHeight);
    // Where a line's cached image goes: its text centred vertically in the line box (top is
    // LineTop), on whole pixels, so the image is blitted, not resampled.
    static QPointF ImagePosition(const Line& line, double top);

    // Near-black on a light fill (HSL lightness above 0.5), near-white on a dark one.
    static QColor TextColor(const QColor& fill);

    // A copy that shares no data with the font: a font resolves its glyph engine lazily into its
    // shared data, for the thread that uses it, so a copy for another thread must have its own.
    static QFont UnsharedCopy(const QFont& font);
};

} // namespace harkel::ui
