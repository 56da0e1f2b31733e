/*
 * Turns path markup into QIcons that are redrawn as vectors at whatever size and colour is asked
 * for. A key is looked up in a fixed table, its markup is split into fill rule and path data, and
 * an icon engine keeps that geometry. To draw, the engine wraps the geometry in a small SVG
 * document with the current colour and renders it through QSvgRenderer. Pixmap requests go through
 * the shared QPixmapCache, while direct painting parses the document each time.
 */
#include "UI/Icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <utility>

namespace harkel::ui {
namespace {

struct IconEntry
{
    QString Key;
    QString Markup;
};

const QList<IconEntry>& Entries()
{
    // Built on the first call and kept until exit, so references to it stay valid. IconZoom needs
    // its F1: the handle overlaps the ring, and even-odd would cut that overlap out. Its hole
    // stays open because the inner circle runs opposite to the outer one, so the windings cancel
    // to 0.
    static const QList<IconEntry> entries = {
        {QStringLiteral("IconDisk"),
         QStringLiteral("F0 M3,8 H21 V16 H3 Z M16.5,12 a1.4,1.4 0 1 0 2.8,0 a1.4,1.4 0 1 0 -2.8,0 "
                        "Z")},
        {QStringLiteral("IconOpen"), QStringLiteral("M3,7 H9 L11,9 H21 V18 H3 Z")},
        {QStringLiteral("IconRescan"),
         QStringLiteral("M15.17,5.2 A7.5,7.5 0 1 1 8.83,5.2 L8.2,3.84 L13.09,4.87 L10.73,9.28 "
                        "L10.1,7.92 A4.5,4.5 0 1 0 13.9,7.92 Z")},
        {QStringLiteral("IconStop"), QStringLiteral("M7,7 H17 V17 H7 Z")},
        {QStringLiteral("IconUp"), QStringLiteral("M12,4 L18,11 H14 V19 H10 V11 H6 Z")},
        {QStringLiteral("IconZoom"),
         QStringLiteral("F1 M4.5,10.5 a6,6 0 1 0 12,0 a6,6 0 1 0 -12,0 Z M7.5,10.5 a3,3 0 1 1 6,0 "
                        "a3,3 0 1 1 -6,0 Z M13.12,14.88 L18.12,19.88 L19.88,18.12 L14.88,13.12 Z")},
        {QStringLiteral("IconTree"),
         QStringLiteral("M4,5 H7 V8 H4 Z M9,5.5 H20 V7.5 H9 Z M8,10 H11 V13 H8 Z M13,10.5 H20 "
                        "V12.5 H13 Z M8,15 H11 V18 H8 Z M13,15.5 H20 V17.5 H13 Z")},
        {QStringLiteral("IconTreemap"),
         QStringLiteral("M4,4 H11 V14 H4 Z M13,4 H20 V9 H13 Z M13,11 H20 V20 H13 Z M4,16 H11 V20 "
                        "H4 Z")},
        {QStringLiteral("IconList"),
         QStringLiteral("M4,6 H6 V8 H4 Z M8,6 H20 V8 H8 Z M4,11 H6 V13 H4 Z M8,11 H20 V13 H8 Z "
                        "M4,16 H6 V18 H4 Z M8,16 H20 V18 H8 Z")},
    };
    return entries;
}

// Draws one path geometry; see Icons. Holds only the geometry, its bounds and the colour, so
// copies are cheap.
class PathIconEngine final : public QIconEngine
{
public:
    PathIconEngine(Icons::PathGeometry geometry, std::optional<QColor> color)
        : m_geometry(std::move(geometry)), m_color(color)
    {
        // Black is arbitrary here, as only the path's bounds are read. Measuring once lets copies
        // and later paints reuse the result.
        QSvgRenderer renderer(Icons::SvgDocument(m_geometry, Qt::black));
        m_bounds = renderer.boundsOnElement(QStringLiteral("icon"));
        // The fill rule is part of the key because the same data can cover different areas under
        // the two rules.
        m_cacheKey = QStringLiteral("harkel-icon:%1:%2")
                         .arg(static_cast<int>(m_geometry.FillRule))
                         .arg(m_geometry.Data);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Empty markup has empty bounds and draws nothing.
        if (m_bounds.isEmpty() || rect.isEmpty())
            return;
        QSvgRenderer renderer(Icons::SvgDocument(m_geometry, ColorFor(mode, state)));
        // The path's own bounds replace the 24 by 24 view box, which drops the margins around it.
        // IconDisk spans 18 by 8 units, so in a 36 by 36 rectangle it is drawn 36 by 16, with 10
        // pixels free above and below.
        renderer.setViewBox(m_bounds);
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(painter, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        // Device pixels, rounded: 16 by 16 at scale 1.25 gives 20 by 20.
        const QSize pixels = (QSizeF(size) * scale).toSize();
        if (pixels.isEmpty())
            return {};
        // The resolved colour is in the key, so a palette change misses the old entries instead of
        // showing them. It must come from the same mode and state that paint() gets below.
        const QString key = QStringLiteral("%1:%2x%3:%4:%5")
                                .arg(m_cacheKey)
                                .arg(pixels.width())
                                .arg(pixels.height())
                                .arg(ColorFor(mode, state).rgba())
                                .arg(scale);
        QPixmap result;
        if (!QPixmapCache::find(key, &result)) {
            result = QPixmap(pixels);
            result.fill(Qt::transparent);
            {
                // The painter has to end before the pixmap is shared with the cache, hence the
                // inner scope.
                QPainter painter(&result);
                paint(&painter, QRect(QPoint(0, 0), pixels), mode, state);
            }
            QPixmapCache::insert(key, result);
        }
        // Set after the insert, on hits and misses alike: the cached pixmap keeps ratio 1, and
        // this call detaches the returned one from it.
        result.setDevicePixelRatio(scale);
        return result;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    // The copy takes over the measured bounds and cache key without parsing again; the caller owns
    // it.
    QIconEngine* clone() const override { return new PathIconEngine(*this); }

    QString key() const override { return QStringLiteral("HarkelPathIcon"); }

private:
    QColor ColorFor(QIcon::Mode mode, QIcon::State state) const
    {
        // A fixed colour wins over every mode and state, so such an icon does not dim when
        // disabled.
        if (m_color)
            return *m_color;
        const QPalette palette = QGuiApplication::palette();
        // The mode is decided before the state: a disabled icon keeps the disabled colour even
        // when checked.
        switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::ButtonText);
        case QIcon::Selected:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        case QIcon::Normal:
        case QIcon::Active:
            break;
        }
        // A checked button shows the accent behind its icon.
        if (state == QIcon::On)
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        return palette.color(QPalette::Active, QPalette::ButtonText);
    }

    Icons::PathGeometry m_geometry;
    std::optional<QColor> m_color;
    QRectF m_bounds;
    QString m_cacheKey;
};

} // namespace

const QStringList& Icons::Keys()
{
    static const QStringList keys = [] {
        QStringList result;
        for (const IconEntry& entry : Entries())
            result.append(entry.Key);
        return result;
    }();
    return keys;
}

QString Icons::PathMarkup(const QString& key)
{
    for (const IconEntry& entry : Entries()) {
        if (entry.Key == key)
            return entry.Markup;
    }
    return {};
}

QIcon Icons::Get(const QString& key, std::optional<QColor> color)
{
    const QString markup = PathMarkup(key);
    // An unknown key must stop here, since FromPathMarkup returns a non-null icon even for empty
    // markup.
    return markup.isEmpty() ? QIcon() : FromPathMarkup(markup, color);
}

QIcon Icons::FromPathMarkup(const QString& markup, std::optional<QColor> color)
{
    // QIcon takes ownership of the engine.
    return QIcon(new PathIconEngine(ParsePathMarkup(markup), color));
}

Icons::PathGeometry Icons::ParsePathMarkup(const QString& markup)
{
    const QString text = markup.trimmed();
    if (text.startsWith(QLatin1Char('F'))) {
        const QString rest = text.mid(1).trimmed();
        // "F1 M4,5" gives winding fill and "M4,5"; spaces between the F and the digit are
        // accepted. An F without 0 or 1 after it is not a prefix, and the text is kept whole.
        if (rest.startsWith(QLatin1Char('0')) || rest.startsWith(QLatin1Char('1'))) {
            const Qt::FillRule rule =
                rest.startsWith(QLatin1Char('1')) ? Qt::WindingFill : Qt::OddEvenFill;
            return {rest.mid(1).trimmed(), rule};
        }
    }
    return {text, Qt::OddEvenFill};
}

QByteArray Icons::SvgDocument(const PathGeometry& geometry, const QColor& fill)
{
    const QString rule = geometry.FillRule == Qt::WindingFill ? QStringLiteral("nonzero")
                                                              : QStringLiteral("evenodd");
    // The colour name carries no alpha, so opacity goes in separately: alpha 128 becomes about
    // 0.502. The data is escaped to keep a quote or angle bracket inside the d attribute.
    const QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" "
                       "viewBox=\"0 0 24 24\"><path id=\"icon\" fill=\"%1\" fill-opacity=\"%2\" "
                       "fill-rule=\"%3\" d=\"%4\"/></svg>")
            .arg(fill.name(QColor::HexRgb))
            .arg(fill.alphaF())
            .arg(rule, geometry.Data.toHtmlEscaped());
    return svg.toUtf8();
}

} // namespace harkel::ui
