/*
 * Measures, cuts and draws label texts, keeping the results in a hash keyed by the text. Use sets
 * the font and pixel ratio first; Elided and Image then go through Get, which measures a new text
 * and stamps its entry with the current round. EndRound advances that round and now and then
 * sweeps out stale entries. A reference to an entry holds only until the next insertion, sweep or
 * Clear, since QHash may move or drop it.
 */
#include "UI/Treemap/TreemapLabelCache.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace harkel::ui {

int TreemapLabelCache::Entry::Slot(QRgb color) const
{
    for (int i = 0; i < 2; ++i) {
        if (!Images[i].isNull() && ImageColors[i] == color)
            return i;
    }
    return -1;
}

void TreemapLabelCache::Use(const QFont& font, qreal pixelRatio)
{
    if (font != m_font || pixelRatio != m_pixelRatio) {
        m_pixelRatio = pixelRatio;
        Clear();
    }
    // Assigned even when equal, since equal fonts can be distinct objects and drawing is to use
    // the caller's own.
    m_font = font;
}

TreemapLabelCache::Entry& TreemapLabelCache::Get(const QString& text, const QFontMetricsF& metrics)
{
    auto found = m_entries.find(text);
    if (found == m_entries.end()) {
        if (m_entries.size() >= MaxEntries)
            Clear();
        ++m_work;
        ++m_added;
        Entry entry;
        entry.Width = metrics.horizontalAdvance(text);
        found = m_entries.insert(text, std::move(entry));
    }
    found->Round = m_round;
    return *found;
}

void TreemapLabelCache::EndRound()
{
    ++m_round;
    if (m_added < SweepAfter)
        return;
    m_added = 0;
    // The round has already advanced: with m_round at 10, a text last used in round 2 is 8 behind
    // and stays, one from round 1 goes.
    m_entries.removeIf([this](const QHash<QString, Entry>::iterator& entry) {
        return m_round - entry.value().Round > KeepRounds;
    });
    m_images = 0;
    for (const Entry& entry : std::as_const(m_entries))
        m_images += static_cast<int>(!entry.Images[0].isNull()) +
                    static_cast<int>(!entry.Images[1].isNull());
}

QString TreemapLabelCache::Elided(const QString& text, double width, const QFontMetricsF& metrics)
{
    Entry& entry = Get(text, metrics);
    if (entry.ElidedWidth != width) {
        ++m_work;
        entry.ElidedText = ElideRight(text, width, metrics);
        entry.ElidedWidth = width;
    }
    return entry.ElidedText;
}

bool TreemapLabelCache::HasElided(const QString& text, double width) const
{
    const auto found = m_entries.constFind(text);
    return found != m_entries.cend() && found->ElidedWidth == width;
}

bool TreemapLabelCache::HasImage(const QString& text, const QColor& color) const
{
    const auto found = m_entries.constFind(text);
    return found != m_entries.cend() && found->Slot(color.rgba()) >= 0;
}

const QImage& TreemapLabelCache::Image(const QString& text, const QColor& color,
                                       const QFontMetricsF& metrics)
{
    Entry& entry = Get(text, metrics);
    int slot = entry.Slot(color.rgba());
    if (slot < 0) {
        // A third colour overwrites slot 1; m_images rises only when a free slot is filled, so it
        // stays right.
        slot = entry.Images[0].isNull() ? 0 : 1;
        if (entry.Images[slot].isNull() && ++m_images > MaxImages) {
            // Clear destroys entry, so the call starts over; the count is then 0 and the retry
            // cannot land here again.
            Clear();
            return Image(text, color, metrics);
        }
        ++m_work;
        // Logical size, scaled to device pixels below: a text 40.3 wide and 14.2 high gives 43 x
        // 17 with margins, or 65 x 26 at a ratio of 1.5.
        const QSizeF size(std::ceil(entry.Width) + 2 * ImageMargin,
                          std::ceil(metrics.ascent() + metrics.descent()) + 2 * ImageMargin);
        QImage image((size * m_pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(m_pixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(m_font);
        painter.setPen(color);
        painter.drawText(QPointF(ImageMargin, ImageMargin + metrics.ascent()), text);
        painter.end();
        // An image keeps the engine that painted on it (two thirds as big again as a label's
        // pixels): the cache keeps a copy without one.
        entry.Images[slot] = image.copy();
        entry.ImageColors[slot] = color.rgba();
    }
    return entry.Images[slot];
}

QString TreemapLabelCache::ElideRight(const QString& text, double width,
                                      const QFontMetricsF& metrics)
{
    const double narrowest = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('.')) / 2);
    // With a width of 100 and a dot 4 wide, narrowest is 2 and 54 characters are tried.
    const auto enough = static_cast<qsizetype>(width / narrowest) + 4;
    if (enough < text.size()) {
        const QString prefix = text.left(enough);
        QString cut = metrics.elidedText(prefix, Qt::ElideRight, width);
        if (cut != prefix)
            return cut;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

void TreemapLabelCache::Clear()
{
    // The font, m_round and m_work are left alone, so m_work keeps growing across a restart.
    m_entries.clear();
    m_images = 0;
    m_added = 0;
}

} // namespace harkel::ui
