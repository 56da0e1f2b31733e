/*
 * Works out which lines of text a treemap tile shows and where they lie, in the coordinates of the
 * rectangle passed in. Files and free space get a block centred in the tile, directories and
 * aggregations get lines at its top edge. MakeFormatted cuts each line to fit, measuring through
 * Measure, which asks the font metrics directly or a TreemapLabelCache. In cached-only mode a text
 * the cache lacks sets m_missed, and the lines of that layout are then provisional. The remaining
 * functions help to place and colour the lines and copy a font.
 */
#include "UI/Treemap/TreemapLabelLayout.h"

#include "Core/Model/Ticks.h"
#include "UI/Treemap/Squarify.h"
#include "UI/Treemap/TreemapLabelCache.h"
#include "UI/Util/DisplayFormat.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace harkel::ui {
namespace {

using Lines = std::vector<TreemapLabelLayout::Line>;
constexpr double LabelInset = TreemapLabelLayout::Inset;

const QColor DarkText(0x10, 0x10, 0x10);
const QColor LightText(0xEE, 0xEE, 0xEE);

// One measured line: the text cut with an ellipsis to the width, one line high.
struct Formatted
{
    QString Text;
    double Width = 0;
    double Height = 0;
};

// A name on one line: line breaks a file name may hold are shown as spaces.
QString OneLine(const QString& text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

// Labels are single lines, cut at a character with an ellipsis. A line is always one line
// height high, so a box lower than that cannot take it (a name may take up to 1.6 lines, which
// still holds only one).
Formatted MakeFormatted(const QString& text, const TreemapLabelLayout::Measure& measure,
                        double lineHeight, double maxWidth)
{
    Formatted line;
    // A tile narrower than its two insets gives a negative limit. Clamped to 0, it also cannot
    // equal the -1 that marks a cache entry not yet cut.
    const double width = std::max(maxWidth, 0.0);
    line.Text = OneLine(text);
    line.Width = measure.Width(line.Text);
    if (line.Width > width) {
        line.Text = measure.Elided(line.Text, width);
        // Measured again because the cut text is what gets centred; with a filling cache it
        // becomes an entry of its own.
        line.Width = measure.Width(line.Text);
    }
    line.Height = lineHeight;
    return line;
}

void AddLine(Lines& lines, const Formatted& line, double x, double y)
{
    lines.push_back({line.Text, QRectF(x, y, line.Width, line.Height)});
}

Lines LayoutHeaderLabel(const TreemapTile& tile, const QRectF& s,
                        const TreemapLabelLayout::Measure& measure, double lineHeight)
{
    const double x = s.x(), y = s.y(), w = s.width(), h = s.height();
    Lines lines;
    if (tile.Kind == TileKind::Aggregation) {
        const Formatted count =
            MakeFormatted(QStringLiteral("+") + QString::number(tile.AggregatedItemCount), measure,
                          lineHeight, w - 2 * LabelInset);
        if (count.Height <= h - LabelInset)
            AddLine(lines, count, x + (w - count.Width) / 2, y + LabelInset);
        return lines;
    }
    // Name and size must share the header band, as children start below it: at 14 a line they need
    // 28 of its 36 less the inset.
    const double band = std::min(h, Squarify::HeaderHeight) - LabelInset;
    const Formatted name = MakeFormatted(tile.Name, measure, lineHeight, w - 2 * LabelInset);
    if (name.Height > band)
        return lines;
    AddLine(lines, name, x + (w - name.Width) / 2, y + LabelInset);
    const Formatted size = MakeFormatted(DisplayFormat::Bytes(tile.SizeBytes), measure, lineHeight,
                                         w - 2 * LabelInset);
    if (name.Height + size.Height <= band)
        AddLine(lines, size, x + (w - size.Width) / 2, y + LabelInset + name.Height);
    return lines;
}

Lines LayoutFileLabel(const TreemapTile& tile, const QRectF& s,
                      const TreemapLabelLayout::Measure& measure, double lineHeight)
{
    const double x = s.x(), y = s.y(), w = s.width(), h = s.height();
    const double widthLimit = std::max(w - 2 * LabelInset, 0.0);
    const double available = std::max(h - LabelInset, 0.0);
    // Whole lines that fit: 30 available at 14 a line gives 2, so the date is neither formatted
    // nor measured.
    const auto lineCount = static_cast<long long>(available / lineHeight);
    if (lineCount <= 0)
        return {};

    std::vector<Formatted> block;
    const Formatted name = MakeFormatted(tile.Name, measure, lineHeight, widthLimit);
    if (name.Height > available)
        return {};
    double total = name.Height;
    block.push_back(name);
    const auto addIfFits = [&](const QString& text) {
        const Formatted line = MakeFormatted(text, measure, lineHeight, widthLimit);
        if (total + line.Height <= available) {
            total += line.Height;
            block.push_back(line);
        }
    };
    if (lineCount >= 2)
        addIfFits(DisplayFormat::Bytes(tile.SizeBytes));
    if (lineCount >= 3 && tile.HasLastModified()) {
        // LastModified is read as ticks since the Unix epoch; dividing by the ticks in a
        // millisecond drops any fraction, and the result is shown in local time.
        const QDateTime local =
            QDateTime::fromMSecsSinceEpoch(tile.LastModified / (core::TicksPerSecond / 1000));
        addIfFits(QLocale().toString(local, QStringLiteral("yyyy-MM-dd HH:mm")));
    }

    Lines lines;
    // Centred in the full height, without the inset: two lines of 14 in a tile 60 high start 16
    // below its top.
    double top = y + (h - total) / 2;
    for (const Formatted& line : block) {
        AddLine(lines, line, x + (w - line.Width) / 2, top);
        top += line.Height;
    }
    return lines;
}

Lines LayoutLabel(const TreemapTile& tile, const QRectF& screen,
                  const TreemapLabelLayout::Measure& measure, double lineHeight)
{
    // Tested before anything is measured, so tiles this small add nothing to the cache.
    if (screen.width() < TreemapLabelLayout::MinWidth ||
        screen.height() < TreemapLabelLayout::MinHeight)
        return {};
    if (tile.Kind == TileKind::File || tile.Kind == TileKind::FreeSpace)
        return LayoutFileLabel(tile, screen, measure, lineHeight);
    return LayoutHeaderLabel(tile, screen, measure, lineHeight);
}

} // namespace

double TreemapLabelLayout::Measure::Width(const QString& text) const
{
    if (!m_cache)
        return m_metrics.horizontalAdvance(text);
    // The width of 0 returned on a miss counts as fitting, so MakeFormatted tries no cut. On a
    // hit, Get stamps the round, which keeps the text through coming sweeps.
    if (m_cachedOnly && !m_cache->Has(text)) {
        m_missed = true;
        return 0;
    }
    return m_cache->Get(text, m_metrics).Width;
}

QString TreemapLabelLayout::Measure::Elided(const QString& text, double width) const
{
    if (!m_cache)
        return m_metrics.elidedText(text, Qt::ElideRight, width);
    // The cache remembers one cut per text, so a changed width is a miss even when the text is
    // known.
    if (m_cachedOnly && !m_cache->HasElided(text, width)) {
        m_missed = true;
        return text;
    }
    return m_cache->Elided(text, width, m_metrics);
}

std::vector<TreemapLabelLayout::Line> TreemapLabelLayout::Layout(const TreemapTile& tile,
                                                                 const QRectF& screen,
                                                                 const Measure& measure,
                                                                 double lineHeight)
{
    return LayoutLabel(tile, screen, measure, lineHeight);
}

std::vector<TreemapLabelLayout::Line> TreemapLabelLayout::Layout(const TreemapTile& tile,
                                                                 const QRectF& screen,
                                                                 const QFont& font, double fontSize)
{
    const QFontMetricsF metrics(font);
    return LayoutLabel(tile, screen, Measure(metrics, nullptr), LineHeight(fontSize));
}

double TreemapLabelLayout::LineHeight(double fontSize)
{
    // A font size of 11 gives lines of 14. Multiplying first keeps this in double; 14 / 11 alone
    // would be the integer 1.
    return fontSize * 14 / 11;
}

double TreemapLabelLayout::LineTop(const QFontMetricsF& metrics, double lineHeight)
{
    // The space above the glyphs, not the baseline: ascent 10.5 and descent 2.5 in a line of 14
    // leave 0.5.
    return (lineHeight - metrics.ascent() - metrics.descent()) / 2;
}

QPointF TreemapLabelLayout::ImagePosition(const Line& line, double top)
{
    // The margin comes off after rounding so that the text, not the image's edge, lands on the
    // whole coordinate: x 20.4 and y 10 with top 0.5 round to 20 and 11, giving 19 and 10.
    return {std::round(line.Rect.x()) - TreemapLabelCache::ImageMargin,
            std::round(line.Rect.y() + top) - TreemapLabelCache::ImageMargin};
}

QColor TreemapLabelLayout::TextColor(const QColor& fill)
{
    // HSL lightness from the 8-bit channels: QColor's own rounds 0.5 up to just above it.
    const QRgb rgb = fill.rgb();
    const int high = std::max({qRed(rgb), qGreen(rgb), qBlue(rgb)});
    const int low = std::min({qRed(rgb), qGreen(rgb), qBlue(rgb)});
    // Lightness is (high + low) / 510, so a sum above 255 is over one half: 200 and 60 take dark
    // text, 195 and 60 light.
    return high + low > 255 ? DarkText : LightText;
}

QFont TreemapLabelLayout::UnsharedCopy(const QFont& font)
{
    // Plain QFont copies share their data until one changes; building from the family list and
    // filling in the rest gives this one its own. The font must be sized in pixels, as pixelSize()
    // is -1 for one sized in points.
    QFont copy = QFont(font.families()).resolve(font);
    copy.setPixelSize(font.pixelSize());
    copy.setStyle(font.style());
    copy.setWeight(font.weight());
    copy.setStretch(font.stretch());
    return copy;
}

} // namespace harkel::ui
