#pragma once

#include <QLabel>

class QPainter;
class QTextLayout;

namespace harkel::ui {

// A plain-text label that never asks for more width than it gets: its text wraps at word
// boundaries, and inside a word only where the word alone is wider than a line (a long path or
// file name), so a dialog of fixed width grows in height instead. Line feeds break lines. Its
// height follows its width.
//
// Its accessible name is its text as given (QLabel's own would drop '&' characters).
//
// UI thread only.
class WrappingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WrappingLabel(QWidget* parent = nullptr);
    explicit WrappingLabel(const QString& text, QWidget* parent = nullptr);

    // Sets the text and the accessible name.
    void SetText(const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Lays text out in lines of the width, wrapping as above, and returns the height the lines
    // take. Shared with the item delegates that paint wrapped text.
    static qreal LayOut(QTextLayout& layout, const QString& text, qreal width);
    // Draws text wrapped into the rectangle's width from its top-left corner with the painter's
    // pen and font.
    static void Draw(QPainter& painter, const QRectF& rect, const QString& text);
    // The height text takes in font at the width.
    static int Height(const QString& text, const QFont& font, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace harkel::ui
