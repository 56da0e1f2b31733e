/*
 * Paints and measures a cell made of an optional warning sign, a name and an optional second text
 * in one row. Both paint and sizeHint first have PartsOf read the model, so they work from the
 * same texts and name font. Painting lets the style draw the panel and then lays the parts over it
 * from left to right. Measuring goes through a cache that sizeHint fills and empties although it
 * is const, which is why the cache members are mutable. The widths added up in Measure must match
 * the steps paint takes, or a cell sized to its hint would clip or waste room.
 */
#include "UI/NameCellDelegate.h"

#include "UI/Theming/ApplicationResources.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <algorithm>

namespace harkel::ui {
namespace {

// The fallback is used when the key is missing or holds neither a colour nor a brush.
QColor ResourceColor(const char* key, const QColor& fallback)
{
    return ApplicationResources::Instance().Color(QLatin1String(key)).value_or(fallback);
}

} // namespace

NameCellDelegate::NameCellDelegate(Options options, QObject* parent)
    : QStyledItemDelegate(parent), m_options(std::move(options))
{
    // With a parent of another kind nothing is connected. The view is the connection's context
    // object, so the lambda cannot run after the view is gone.
    if (auto* view = qobject_cast<QAbstractItemView*>(parent)) {
        connect(&ApplicationResources::Instance(), &ApplicationResources::Changed, view,
                [view] { view->viewport()->update(); });
    }
}

NameCellDelegate::Parts NameCellDelegate::PartsOf(const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const
{
    Parts parts;
    // A negative role ends the test before the model is asked.
    parts.Warning = m_options.HasIssuesRole >= 0 && index.data(m_options.HasIssuesRole).toBool();
    parts.Name = index.data(Qt::DisplayRole).toString();
    if (m_options.SecondaryTextRole >= 0)
        parts.Secondary = index.data(m_options.SecondaryTextRole).toString();
    parts.NameFont = option.font;
    if (!m_options.NameFontKey.isEmpty()) {
        const std::optional<FontFamily> family =
            ApplicationResources::Instance().Get<FontFamily>(m_options.NameFontKey);
        // A missing resource or an empty family list leaves the option's own font in place; only
        // the families are replaced, so size and weight stay.
        if (family && !family->Names.isEmpty())
            parts.NameFont.setFamilies(family->Names);
    }
    return parts;
}

void NameCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    // The item's panel (selection, hover, focus) as the style draws it, without its text.
    QStyleOptionViewItem panel = option;
    // This fills in the item's text and icon from the model, so the text can only be cleared after
    // it; otherwise the style would draw the name a second time under the parts.
    initStyleOption(&panel, index);
    panel.text.clear();
    panel.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

    const Parts parts = PartsOf(option, index);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // The Active group is read whatever the window's state, so the text keeps its colour when the
    // window loses focus.
    const QColor text = option.palette.color(QPalette::Active,
                                             selected ? QPalette::HighlightedText : QPalette::Text);
    QRect area = option.rect.adjusted(m_options.Margin, 0, -m_options.Margin, 0);

    painter->save();
    // Draws one part and moves the left edge of the remaining area past it. With the area starting
    // at 0, a sign 12 pixels wide and a spacing of 6, the name starts at 18. Once no width is
    // left, later parts are skipped.
    const auto drawPart = [&](const QString& partText, const QFont& font, const QColor& color,
                              bool elide) {
        if (area.width() <= 0)
            return;
        const QFontMetrics metrics(font);
        const QString shown =
            elide ? metrics.elidedText(partText, Qt::ElideRight, area.width()) : partText;
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        area.setLeft(area.left() + metrics.horizontalAdvance(shown) + m_options.Spacing);
    };
    if (parts.Warning)
        drawPart(WarningSign(), option.font, ResourceColor("BrushTextWarning", text), false);
    drawPart(parts.Name, parts.NameFont, text, m_options.ElideName);
    if (!parts.Secondary.isEmpty()) {
        // On a selected row the second text takes the highlighted text colour instead of the muted
        // one.
        const QColor muted = ResourceColor("BrushTextMuted", text);
        drawPart(parts.Secondary, option.font, selected ? text : muted, m_options.ElideName);
    }
    painter->restore();
}

QSize NameCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Parts parts = PartsOf(option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = option.widget;
    QString sheet;
    // Walks up from the widget and stops at the first style sheet that isn't empty.
    for (const QWidget* w = widget; w && sheet.isEmpty(); w = w->parentWidget())
        sheet = w->styleSheet();
    MeasuredWith with{widget,
                      widget ? widget->style() : QApplication::style(),
                      qApp->styleSheet(),
                      std::move(sheet),
                      option.font,
                      item.font,
                      parts.NameFont,
                      item.decorationSize};
    // A difference in any of these makes all cached sizes stale, so the whole table goes, not
    // single entries.
    if (!(with == m_measuredWith)) {
        m_measured.clear();
        m_measuredWith = std::move(with);
    }
    const MeasuredItem key{item.text,
                           parts.Name,
                           parts.Secondary,
                           parts.Warning,
                           int(item.features),
                           int(item.state),
                           int(item.checkState),
                           int(item.displayAlignment),
                           int(item.textElideMode),
                           item.icon.cacheKey()};
    if (const auto known = m_measured.constFind(key); known != m_measured.cend())
        return *known;
    // Forgotten at the next turn: a change that leaves all of the above alone (a widget's
    // dynamic property a style sheet selects on) takes effect then.
    if (m_measured.isEmpty()) {
        // Posted only while the table is empty, that is before the first insert, so a run of
        // measurements doesn't queue a clearing for each row. Being the receiver, the delegate
        // takes the pending call with it when destroyed.
        QMetaObject::invokeMethod(
            const_cast<NameCellDelegate*>(this), [this] { m_measured.clear(); },
            Qt::QueuedConnection);
    }
    const QSize size = Measure(option, index, parts);
    m_measured.insert(key, size);
    return size;
}

QSize NameCellDelegate::Measure(const QStyleOptionViewItem& option, const QModelIndex& index,
                                const Parts& parts) const
{
    // Only the height of the base hint is kept. The width is summed anew: with margin 0, spacing
    // 6, a sign of 12, a name of 80 and a second text of 40 it is 80 + 18 + 46 = 144.
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    const QFontMetrics metrics(option.font);
    int width = 2 * m_options.Margin + QFontMetrics(parts.NameFont).horizontalAdvance(parts.Name);
    if (parts.Warning)
        width += metrics.horizontalAdvance(WarningSign()) + m_options.Spacing;
    if (!parts.Secondary.isEmpty())
        width += m_options.Spacing + metrics.horizontalAdvance(parts.Secondary);
    return QSize(width, base.height());
}

} // namespace harkel::ui
