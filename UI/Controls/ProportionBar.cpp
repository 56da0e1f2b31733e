/*
 * Draws a share as a filled track, either as a widget or straight into another painter. The
 * widget's setters only store state and request a repaint; colours are resolved when painting,
 * through the Effective getters and ResolveBrush. Both the widget's paintEvent and the row variant
 * end in the static Paint, which alone fixes the geometry. FollowResources links the widget to
 * resource changes once a key has been set.
 */
#include "UI/Controls/ProportionBar.h"

#include "UI/Theming/ApplicationResources.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace harkel::ui {

const QColor ProportionBar::DefaultFillColor = QColor(0x5a, 0x7f, 0xa3);
const QColor ProportionBar::DefaultTrackColor = QColor(0x33, 0x33, 0x33);

ProportionBar::ProportionBar(QWidget* parent)
    : QWidget(parent), m_fillBrush(DefaultFillColor), m_trackBrush(DefaultTrackColor)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ProportionBar::SetPercent(double percent)
{
    if (percent == m_percent)
        return;
    // Kept as given, even outside 0 to 100; Paint clamps it for drawing.
    m_percent = percent;
    update();
}

void ProportionBar::SetFillBrush(const QBrush& brush)
{
    m_fillBrush = brush;
    // A key left in place would still win over the new brush in EffectiveFillBrush.
    m_fillKey.clear();
    update();
}

void ProportionBar::SetTrackBrush(const QBrush& brush)
{
    m_trackBrush = brush;
    m_trackKey.clear();
    update();
}

void ProportionBar::SetFillResourceKey(const QString& key)
{
    m_fillKey = key;
    FollowResources();
    update();
}

void ProportionBar::SetTrackResourceKey(const QString& key)
{
    m_trackKey = key;
    FollowResources();
    update();
}

void ProportionBar::UseThemeBrushes()
{
    SetFillResourceKey(QString::fromLatin1(AccentKey));
    SetTrackResourceKey(QString::fromLatin1(TrackKey));
}

QBrush ProportionBar::EffectiveFillBrush() const
{
    // The key wins; the stored brush stays behind it as the fallback.
    return m_fillKey.isEmpty() ? m_fillBrush : ResolveBrush(m_fillKey, m_fillBrush);
}

QBrush ProportionBar::EffectiveTrackBrush() const
{
    return m_trackKey.isEmpty() ? m_trackBrush : ResolveBrush(m_trackKey, m_trackBrush);
}

QSize ProportionBar::sizeHint() const
{
    return QSize(80, 14);
}

QSize ProportionBar::minimumSizeHint() const
{
    return QSize(8, static_cast<int>(BarThickness));
}

void ProportionBar::Paint(QPainter& painter, const QRectF& rect, double percent, const QBrush& fill,
                          const QBrush& track)
{
    const double p = std::clamp(percent, 0.0, 100.0);
    // Centres the bar: in a rect at y 0 that is 14 high, top is 0 + 7 - 2 = 5, so it covers 5 to
    // 9.
    const double top = rect.y() + rect.height() / 2 - BarThickness / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(rect.x(), top, rect.width(), BarThickness), CornerRadius,
                            CornerRadius);
    // 25 percent of a width of 80 gives 20. At zero the fill is skipped and the track shows alone.
    const double length = rect.width() * p / 100;
    if (length > 0) {
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect.x(), top, length, BarThickness), CornerRadius,
                                CornerRadius);
    }
    painter.restore();
}

void ProportionBar::PaintInRow(QPainter& painter, const QRectF& rect, double percent, bool selected,
                               const QColor& selectedText)
{
    if (!selected) {
        Paint(painter, rect, percent, ResolveBrush(QLatin1String(AccentKey), DefaultFillColor),
              ResolveBrush(QLatin1String(TrackKey), DefaultTrackColor));
        return;
    }
    QColor track = selectedText;
    track.setAlphaF(0.3f);
    Paint(painter, rect, percent, selectedText, track);
}

QBrush ProportionBar::ResolveBrush(const QString& key, const QBrush& fallback)
{
    const std::optional<QColor> color = ApplicationResources::Instance().Color(key);
    return color ? QBrush(*color) : fallback;
}

void ProportionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter, QRectF(rect()), m_percent, EffectiveFillBrush(), EffectiveTrackBrush());
}

void ProportionBar::FollowResources()
{
    if (m_following)
        return;
    // Connected at most once, however many keys are set. The connection lasts as long as the
    // widget, so the handler checks the keys itself: after both are cleared, a change repaints
    // nothing.
    m_following = true;
    connect(&ApplicationResources::Instance(), &ApplicationResources::Changed, this, [this] {
        if (!m_fillKey.isEmpty() || !m_trackKey.isEmpty())
            update();
    });
}

} // namespace harkel::ui
