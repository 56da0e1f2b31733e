/*
 * Keeps one zoom and two offsets, and converts between world and screen with them. Zooming and
 * panning both end in ClampOffset, which relies on the view size set last.
 */
#include "UI/Treemap/TreemapViewport.h"

#include <algorithm>

namespace harkel::ui {

namespace {

double ClampAxis(double offset, double viewSize, double zoom)
{
    // With a view of 800 and zoom 2 the range is [-800, 0], so -900 becomes -800 and 50 becomes 0.
    // At zoom 1 it shrinks to 0 and panning has no effect.
    const double lower = viewSize * (1 - zoom); // never above 0: the zoom is at least 1
    if (offset < lower)
        return lower;
    if (offset > 0)
        return 0;
    return offset;
}

} // namespace

void TreemapViewport::SetViewSize(double width, double height)
{
    m_viewWidth = width;
    m_viewHeight = height;
}

void TreemapViewport::Reset()
{
    m_zoom = 1;
    m_offsetX = 0;
    m_offsetY = 0;
}

void TreemapViewport::ZoomAt(QPointF screenPoint, double factor)
{
    const double zoom = std::clamp(m_zoom * factor, MinZoom, MaxZoom);
    if (zoom == m_zoom)
        return;
    // Must be read before m_zoom changes, since the conversion uses the old zoom. From zoom 1 and
    // offset 0, doubling at x = 100 gives the offset 100 - 200 = -100, and the point still shows
    // at 100. The clamp may shift it near an edge.
    const QPointF world = ScreenToWorld(screenPoint);
    m_zoom = zoom;
    m_offsetX = screenPoint.x() - world.x() * zoom;
    m_offsetY = screenPoint.y() - world.y() * zoom;
    ClampOffset();
}

void TreemapViewport::Pan(double dx, double dy)
{
    m_offsetX += dx;
    m_offsetY += dy;
    ClampOffset();
}

void TreemapViewport::ClampOffset()
{
    m_offsetX = ClampAxis(m_offsetX, m_viewWidth, m_zoom);
    m_offsetY = ClampAxis(m_offsetY, m_viewHeight, m_zoom);
}

QRectF TreemapViewport::WorldToScreen(const QRectF& world) const
{
    return QRectF(world.x() * m_zoom + m_offsetX, world.y() * m_zoom + m_offsetY,
                  world.width() * m_zoom, world.height() * m_zoom);
}

QPointF TreemapViewport::ScreenToWorld(QPointF screen) const
{
    return QPointF((screen.x() - m_offsetX) / m_zoom, (screen.y() - m_offsetY) / m_zoom);
}

QRectF TreemapViewport::VisibleWorldRect(double width, double height) const
{
    const QPointF topLeft = ScreenToWorld(QPointF(0, 0));
    const QPointF bottomRight = ScreenToWorld(QPointF(width, height));
    return QRectF(topLeft.x(), topLeft.y(), bottomRight.x() - topLeft.x(),
                  bottomRight.y() - topLeft.y());
}

} // namespace harkel::ui
