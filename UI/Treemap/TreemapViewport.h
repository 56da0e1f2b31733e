#pragma once

#include <QPointF>
#include <QRectF>

namespace harkel::ui {

// Maps the layout's world coordinates to the control's screen coordinates: a world point
// (x, y) shows at (x * Zoom + OffsetX, y * Zoom + OffsetY). Zoom stays in [1, 64]; after every
// clamp the offsets keep the zoomed world over the whole view of the last layout's size, so no
// empty margin shows.
//
// UI thread only; one per control, never replaced.
class TreemapViewport
{
public:
    static constexpr double MinZoom = 1;
    static constexpr double MaxZoom = 64;

    double Zoom() const { return m_zoom; }
    double OffsetX() const { return m_offsetX; }
    double OffsetY() const { return m_offsetY; }
    double ViewWidth() const { return m_viewWidth; }
    double ViewHeight() const { return m_viewHeight; }

    // The size of the last completed layout; call ClampOffset after.
    void SetViewSize(double width, double height);

    // Zoom 1, offsets 0; the view size is kept.
    void Reset();

    // Zooms by factor keeping the world point under the screen point in place. A zoom that the
    // limits leave unchanged changes nothing, not even the offsets.
    void ZoomAt(QPointF screenPoint, double factor);

    // Moves the view by screen pixels, then clamps.
    void Pan(double dx, double dy);

    // Each offset into [view size * (1 - Zoom), 0].
    void ClampOffset();

    QRectF WorldToScreen(const QRectF& world) const;
    QPointF ScreenToWorld(QPointF screen) const;

    // The world rectangle shown by a control of that size.
    QRectF VisibleWorldRect(double width, double height) const;

private:
    double m_zoom = 1;
    double m_offsetX = 0;
    double m_offsetY = 0;
    double m_viewWidth = 0;
    double m_viewHeight = 0;
};

} // namespace harkel::ui
