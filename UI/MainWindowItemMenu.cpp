/*
 * Replaces the key abbreviation that Qt puts after the tab in a menu item's text with a
 * spelled-out name, in one override that both drawing and ShownText go through.
 */
#include "UI/MainWindowItemMenu.h"

#include <QAction>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace harkel::ui {

QString ItemContextMenu::ShownText(const QAction* action) const
{
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option.text;
}

void ItemContextMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    const QString gesture = action ? action->property(GestureTextProperty).toString() : QString();
    if (gesture.isEmpty())
        return;
    // "Delete", tab, "Del" becomes "Delete", tab, "Delete"; text without a tab keeps all of itself
    // and gains one.
    const qsizetype tab = option->text.indexOf(QLatin1Char('\t'));
    option->text = (tab < 0 ? option->text : option->text.left(tab)) + QLatin1Char('\t') + gesture;
    // The menu made room for the abbreviation; the name may be wider.
    option->reservedShortcutWidth =
        std::max(option->reservedShortcutWidth, option->fontMetrics.horizontalAdvance(gesture));
}

} // namespace harkel::ui
