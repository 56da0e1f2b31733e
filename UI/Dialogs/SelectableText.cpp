/*
 * Makes a QTextEdit behave like a label whose text can be selected, and gives layouts a height
 * that follows its width. SetText and font or style changes call updateGeometry, so the layout
 * asks for the sizes again. heightForWidth then takes the widget's margins off the width and has
 * WrappingLabel measure the text with the same wrap mode that the constructor sets here.
 */
#include "UI/Dialogs/SelectableText.h"

#include "UI/Dialogs/WrappingLabel.h"

#include <QEvent>

namespace harkel::ui {

SelectableText::SelectableText(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    // heightForWidth adds the widget's margins but no document margin; with one, the text would
    // outgrow its height and, without scroll bars, be cut off at the bottom.
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void SelectableText::SetText(const QString& text)
{
    setPlainText(text);
    setAccessibleName(text);
    updateGeometry();
}

int SelectableText::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    return WrappingLabel::Height(toPlainText(), font(), inner) + margins.top() + margins.bottom();
}

QSize SelectableText::sizeHint() const
{
    const int width = QTextEdit::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize SelectableText::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().averageCharWidth() * 4 + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

void SelectableText::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

} // namespace harkel::ui
