#pragma once

#include <QMenu>

namespace harkel::ui {

// The item context menu of the main window's panes. An item's key shows under the name its
// action carries in the property GestureTextProperty, where the style's own abbreviation would
// read otherwise ("Delete", not "Del").
class ItemContextMenu final : public QMenu
{
    Q_OBJECT

public:
    static constexpr const char* GestureTextProperty = "gestureText";

    using QMenu::QMenu;

    // The text the menu draws for the action: its text, then a tab and its key when it has one.
    QString ShownText(const QAction* action) const;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

} // namespace harkel::ui
