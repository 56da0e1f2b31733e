#pragma once

#include <QBrush>
#include <QString>
#include <QWidget>

class QPainter;

namespace harkel::ui {

// A share as a thin horizontal bar: a 4-pixel track across the whole width, centred
// vertically, and over it from the left a fill as long as Percent (clamped into [0, 100]).
// Shows no text and takes no input; the hosting layout decides its size.
//
// The brushes are fixed values, or follow a resource of the application's resources: with a
// resource key set, the bar looks the key up at every paint (falling back to its brush when the
// key is missing or not a colour) and repaints when the resources change, so a theme applied
// while it shows restyles it at once. Paint draws the same bar anywhere (the list's percent
// cells paint it without a widget per row).
//
// UI thread only.
class ProportionBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double Percent READ Percent WRITE SetPercent)
    Q_PROPERTY(QBrush FillBrush READ FillBrush WRITE SetFillBrush)
    Q_PROPERTY(QBrush TrackBrush READ TrackBrush WRITE SetTrackBrush)

public:
    static constexpr double BarThickness = 4;
    static constexpr double CornerRadius = 1;
    static const QColor DefaultFillColor;  // #5a7fa3
    static const QColor DefaultTrackColor; // #333333

    // The resources the program's bars follow.
    static constexpr const char* AccentKey = "BrushAccent";
    static constexpr const char* TrackKey = "BrushProportionTrack";

    explicit ProportionBar(QWidget* parent = nullptr);

    double Percent() const { return m_percent; }
    void SetPercent(double percent);

    // Setting a brush ends following a resource for it.
    QBrush FillBrush() const { return m_fillBrush; }
    void SetFillBrush(const QBrush& brush);
    QBrush TrackBrush() const { return m_trackBrush; }
    void SetTrackBrush(const QBrush& brush);

    // Follows a resource ("BrushAccent", …) for the fill or the track; an empty key stops.
    QString FillResourceKey() const { return m_fillKey; }
    void SetFillResourceKey(const QString& key);
    QString TrackResourceKey() const { return m_trackKey; }
    void SetTrackResourceKey(const QString& key);
    // Fill "BrushAccent", track "BrushProportionTrack": the look of every bar of the program.
    void UseThemeBrushes();

    // The brushes the next paint uses, resources resolved.
    QBrush EffectiveFillBrush() const;
    QBrush EffectiveTrackBrush() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Draws the bar into rect: the track (0, h/2 - 2, w, 4) and the fill over it, both with
    // corners of radius 1, relative to rect's top-left corner.
    static void Paint(QPainter& painter, const QRectF& rect, double percent, const QBrush& fill,
                      const QBrush& track);

    // Paint for a row of a list: the theme's brushes, or on a selected row, whose colour is the
    // accent's, the selection's text colour over a faint track of it, so the bar stays visible.
    static void PaintInRow(QPainter& painter, const QRectF& rect, double percent, bool selected,
                           const QColor& selectedText);

    // The brush of a resource (a colour or a brush), else the fallback.
    static QBrush ResolveBrush(const QString& key, const QBrush& fallback);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FollowResources();

    double m_percent = 0;
    QBrush m_fillBrush;
    QBrush m_trackBrush;
    QString m_fillKey;
    QString m_trackKey;
    bool m_following = false;
};

} // namespace harkel::ui
