/*
 * Measures and paints plain text through one routine, LayOut, so that the height a label asks for
 * matches the lines it draws. heightForWidth and sizeHint reach it through Height, and paintEvent
 * through Draw. The static methods need no label, so other widgets can use the same wrapping.
 * Whoever passes a layout to LayOut sets its font first, since LayOut replaces just the text and
 * the text option.
 */
#include "UI/Dialogs/WrappingLabel.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace harkel::ui {
namespace {

// A label of a dialog asks for this much width when nothing constrains it.
constexpr int PreferredWidth = 400;

} // namespace

WrappingLabel::WrappingLabel(QWidget* parent) : WrappingLabel(QString(), parent) {}

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    SetText(text);
}

void WrappingLabel::SetText(const QString& text)
{
    setText(text);
    setAccessibleName(text);
}

qreal WrappingLabel::LayOut(QTextLayout& layout, const QString& text, qreal width)
{
    QString lines = text;
    // QTextLayout does not break a line at a line feed, but does at a line separator.
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(lines);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Margins wider than the label make the inner width negative; with at least 1 the text
        // still breaks into lines.
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

void WrappingLabel::Draw(QPainter& painter, const QRectF& rect, const QString& text)
{
    QTextLayout layout(QString(), painter.font(), painter.device());
    LayOut(layout, text, rect.width());
    layout.draw(&painter, rect.topLeft());
}

int WrappingLabel::Height(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(QString(), font);
    // Rounded up so that the last line is not cut: three lines of 16.5 take 49.5 and get 50.
    return int(std::ceil(LayOut(layout, text, width)));
}

int WrappingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    return Height(text(), font(), inner) + margins.top() + margins.bottom();
}

QSize WrappingLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Rounded up: at a width a fraction short of the text's, its last letter would wrap.
    const int natural = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1 +
                        margins.left() + margins.right();
    // Short text asks for its own width; longer text stops at the preferred width and gets the
    // height of its wrapped lines.
    const int width = std::min(natural, PreferredWidth);
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().averageCharWidth() * 4 + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

void WrappingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    Draw(painter, contentsRect(), text());
}

} // namespace harkel::ui
