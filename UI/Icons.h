#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <optional>

namespace harkel::ui {

// The application's icons: one-colour path geometries in a 24 by 24 space, drawn through QtSvg.
//
// The nine toolbar icons live here under their resource keys ("IconOpen", "IconDisk", …); any
// other path, such as a window's own, can be drawn with FromPathMarkup. Path markup is SVG path
// data with an optional fill-rule prefix: "F0" even-odd, "F1" non-zero; even-odd without one.
//
// An icon draws its path scaled uniformly so that the path's bounds fill the requested size,
// centred, the way toolbar path icons show. Without a fixed colour it paints in the application
// palette's button text colour at the time it is drawn (the disabled group's when disabled, the
// highlighted text colour when selected or checked), so it follows a theme change. Pixmaps are
// cached per path, size and colour.
//
// UI thread only.
class Icons
{
public:
    // The nine keys, in toolbar order.
    static const QStringList& Keys();

    // The path markup stored under the key; empty for an unknown key.
    static QString PathMarkup(const QString& key);

    // The icon under the key; a null icon for an unknown key.
    static QIcon Get(const QString& key, std::optional<QColor> color = std::nullopt);

    // An icon that draws the path markup.
    static QIcon FromPathMarkup(const QString& markup, std::optional<QColor> color = std::nullopt);

    struct PathGeometry
    {
        QString Data; // SVG path data, without the fill-rule prefix
        Qt::FillRule FillRule = Qt::OddEvenFill;
    };
    static PathGeometry ParsePathMarkup(const QString& markup);

    // A one-path SVG document of the geometry in the colour, view box 0 0 24 24; the path's id is
    // "icon".
    static QByteArray SvgDocument(const PathGeometry& geometry, const QColor& fill);
};

} // namespace harkel::ui
