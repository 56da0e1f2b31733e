#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

namespace harkel::ui {

// The name cell of the tree and the list: a "⚠" in "BrushTextWarning" when the item has
// issues, the name, and after it an optional second text in "BrushTextMuted" (the tree shows
// the size there), side by side. Painted straight into the cell: no widget per row. Colours
// and the name's font are looked up at every paint; when its parent is an item view, a change
// of the resources repaints it.
//
// UI thread only.
class NameCellDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Options
    {
        int HasIssuesRole = -1;     // bool; -1: never a warning sign
        int SecondaryTextRole = -1; // text after the name; -1: none
        QString NameFontKey;        // a font family resource for the name; empty: the view's
        int Spacing = 6;            // between the parts
        int Margin = 0;             // left and right of the parts
        bool ElideName = false;     // a name too long for the cell ends in "…"
    };

    NameCellDelegate(Options options, QObject* parent);

    static QString WarningSign() { return QStringLiteral("\u26A0"); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Parts
    {
        bool Warning = false;
        QString Name;
        QString Secondary;
        QFont NameFont;
    };
    Parts PartsOf(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QSize Measure(const QStyleOptionViewItem& option, const QModelIndex& index,
                  const Parts& parts) const;

    // What a size measured in this event-loop turn holds for: a change of style has a view
    // measure its rows several times over in one turn (once for each event its header and its
    // viewport get), and each measure shapes every text again.
    struct MeasuredWith
    {
        const QWidget* Widget = nullptr;
        const QStyle* Style = nullptr;
        QString ApplicationStyleSheet;
        QString WidgetStyleSheet; // the widget's, or its nearest ancestor's that has one
        QFont Font;
        QFont ItemFont;
        QFont NameFont;
        QSize DecorationSize;
        bool operator==(const MeasuredWith&) const = default;
    };
    // Everything else of an item that its size can depend on.
    struct MeasuredItem
    {
        QString Text;
        QString Name;
        QString Secondary;
        bool Warning = false;
        int Features = 0;
        int State = 0;
        int CheckState = 0;
        int Alignment = 0;
        int Elide = 0;
        qint64 Icon = 0;
        bool operator==(const MeasuredItem&) const = default;
        friend size_t qHash(const MeasuredItem& item, size_t seed = 0)
        {
            return qHashMulti(seed, item.Text, item.Secondary, item.Features, item.State,
                              item.Icon);
        }
    };

    Options m_options;
    mutable MeasuredWith m_measuredWith;
    mutable QHash<MeasuredItem, QSize> m_measured;
};

} // namespace harkel::ui
