/*
 * Paints a list cell in layers: the style's item panel without text, then the proportion bar, then
 * the percentage. BarRect divides the cell between bar and text from the measured text width, and
 * paint places the text from the bar's right edge, so the two stay aligned.
 */
#include "UI/Controls/ProportionBarDelegate.h"

#include "UI/Controls/ProportionBar.h"
#include "UI/Theming/ApplicationResources.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <algorithm>

namespace harkel::ui {

ProportionBarDelegate::ProportionBarDelegate(int percentRole, QObject* parent)
    : QStyledItemDelegate(parent), m_percentRole(percentRole)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(parent)) {
        // The view is the connection's context, so the handler ends with the view whose pointer it
        // holds.
        connect(&ApplicationResources::Instance(), &ApplicationResources::Changed, view,
                [view] { view->viewport()->update(); });
    }
}

QRectF ProportionBarDelegate::BarRect(const QRect& cell, double textWidth)
{
    const QRectF inner = QRectF(cell).adjusted(CellMargin, 0, -CellMargin, 0);
    // A cell 100 wide at x 0 with text 30 wide leaves 92 inside the margins and 92 - 30 - 6 = 56
    // for the bar: it spans 4 to 60, the text 66 to 96. A narrow cell gives width 0, not a
    // negative one.
    const double width = std::max(0.0, inner.width() - textWidth - BarTextGap);
    return QRectF(inner.x(), inner.y() + (inner.height() - BarHeight) / 2, width, BarHeight);
}

void ProportionBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    // The item's panel (selection, hover, focus) as the style draws it, without its text.
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    // Taken before the panel's copy is cleared; otherwise the style would draw the text too, under
    // the bar.
    const QString text = panel.text;
    panel.text.clear();
    panel.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

    const QFontMetricsF metrics(option.font);
    // Without text, the negative width cancels the gap BarRect subtracts, so the bar fills the
    // cell between its margins.
    const double textWidth = text.isEmpty() ? -BarTextGap : metrics.horizontalAdvance(text);
    const QRectF bar = BarRect(option.rect, textWidth);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QColor onSelection = option.palette.color(
        option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive,
        QPalette::HighlightedText);
    // A role value that is missing or not a number converts to 0, which draws the track alone.
    ProportionBar::PaintInRow(*painter, bar, index.data(m_percentRole).toDouble(), selected,
                              onSelection);
    if (text.isEmpty())
        return;

    const QColor muted =
        selected ? onSelection
                 : ApplicationResources::Instance()
                       .Color(QStringLiteral("BrushTextMuted"))
                       .value_or(option.palette.color(QPalette::Active, QPalette::Text));
    // The view's painter serves other cells too, so font and pen are put back afterwards.
    painter->save();
    painter->setFont(option.font);
    painter->setPen(muted);
    const QRectF textRect(bar.right() + BarTextGap, option.rect.y(), textWidth,
                          option.rect.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

QSize ProportionBarDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    return QSize(80, QStyledItemDelegate::sizeHint(option, index).height());
}

} // namespace harkel::ui
