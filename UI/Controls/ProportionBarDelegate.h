#pragma once

#include <QStyledItemDelegate>

namespace harkel::ui {

// The list's percent cell: a proportion bar (ProportionBar::Paint, fill "BrushAccent", track
// "BrushProportionTrack") across the cell and, right of it, the formatted percentage in
// "BrushTextMuted"; on a selected row, whose colour is the accent's, the bar and the text take
// the selection's text colour. The bar's share comes from a role (a double from 0 to 100), the
// text from the display role. Painted straight into the cell, no widget per row; brushes are
// looked up at every paint, and when the parent is an item view a change of the resources
// repaints it.
//
// UI thread only.
class ProportionBarDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int CellMargin = 4; // left and right of the cell's contents
    static constexpr int BarHeight = 14; // the bar's box; the bar itself is 4 pixels thick
    static constexpr int BarTextGap = 6; // between the bar and the text

    ProportionBarDelegate(int percentRole, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the bar goes in a cell of that rectangle whose text is textWidth wide.
    static QRectF BarRect(const QRect& cell, double textWidth);

private:
    int m_percentRole;
};

} // namespace harkel::ui
