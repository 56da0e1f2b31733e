#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRgb>
#include <QString>
#include <array>
#include <cstdint>

class QColor;
class QFontMetricsF;

namespace harkel::ui {

// The treemap's label texts of one font: each text measured once, and each line drawn once into
// an image per text colour, so a paint only blits its labels (shaping and rasterising glyphs for
// every label at every paint costs more than all the tiles). New texts (sizes moving during a
// scan, names a zoom brings) are added as they come. Each paint or layout is a round: texts no
// round of the last KeepRounds used are let go once SweepAfter new ones have come, so the cache
// holds about what is shown rather than every size a scan went through; the whole cache starts
// afresh when it is full all the same.
//
// Threads: one thread at a time (the control's paints use one cache, its layout jobs on the pool
// another).
//
// Cost: at most MaxEntries texts and MaxImages line images (a few MiB of small images).
class TreemapLabelCache
{
public:
    struct Entry
    {
        double Width = 0;
        double ElidedWidth = -1; // the text cut to this width last time: ElidedText
        QString ElidedText;
        // The text in up to two colours (light and dark), with a margin of ImageMargin pixels
        // round it; a null image is a free slot.
        std::array<QRgb, 2> ImageColors{};
        std::array<QImage, 2> Images;
        std::uint64_t Round = 0; // the last round that used it

        int Slot(QRgb color) const;
    };
    static constexpr int ImageMargin = 1;
    static constexpr qsizetype MaxEntries = 20000;
    static constexpr int MaxImages = 3000;
    static constexpr std::uint64_t KeepRounds = 8;
    static constexpr qsizetype SweepAfter = 1000;

    // Starts afresh when the font or the pixel ratio differs from the one the texts were made for.
    // Draws with this very font object from now on (a layout job's own, on the pool).
    void Use(const QFont& font, qreal pixelRatio);

    Entry& Get(const QString& text, const QFontMetricsF& metrics);

    // Ends a round (a paint, a layout).
    void EndRound();

    // The text cut with an ellipsis to a width; the same width as last time costs nothing.
    QString Elided(const QString& text, double width, const QFontMetricsF& metrics);

    // Grows with every text measured, cut or drawn afresh.
    std::uint64_t Work() const { return m_work; }

    bool Has(const QString& text) const { return m_entries.contains(text); }
    bool HasElided(const QString& text, double width) const;
    bool HasImage(const QString& text, const QColor& color) const;

    // The line drawn in a colour, its text's top-left corner at ImageMargin, ImageMargin.
    const QImage& Image(const QString& text, const QColor& color, const QFontMetricsF& metrics);

private:
    // Cutting a long name shapes all of it; only as many characters as could fit at the
    // narrowest are needed (a prefix that fits whole says the guess was short).
    static QString ElideRight(const QString& text, double width, const QFontMetricsF& metrics);

    void Clear();

    QFont m_font;
    qreal m_pixelRatio = 1;
    QHash<QString, Entry> m_entries;
    int m_images = 0;
    std::uint64_t m_round = 0;
    qsizetype m_added = 0; // texts added since the last sweep
    std::uint64_t m_work = 0;
};

} // namespace harkel::ui
