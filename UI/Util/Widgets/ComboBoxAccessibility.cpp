/*
 * Gives combo boxes an accessibility interface that reports the shown text, whether the list is
 * open, and the list and line edit as children. Install registers Factory with Qt, which calls it
 * when an object's accessible interface has to be created. The interface keeps no copy of the
 * box's state: queries read the widget through Box() and Shown(), so nothing has to be kept in
 * step when the selection or editability changes.
 */
#include "UI/Util/Widgets/ComboBoxAccessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

namespace harkel::ui {
namespace {

class ComboBoxInterface final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ComboBoxInterface(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    // The shown text is also the box's text, which a screen reader reads as its value; an
    // editable box has its line edit for that.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && !Box()->isEditable())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(int startOffset, int endOffset) const override
    {
        const QString shown = Shown();
        // Offsets out of range are clamped rather than refused, and a negative end means the end
        // of the text. For "Medium" (6 characters), text(2, -1) gives "dium", while text(4, 2)
        // raises the end to 4 and gives an empty string.
        startOffset = std::clamp(startOffset, 0, int(shown.size()));
        endOffset = endOffset < 0 ? int(shown.size())
                                  : std::clamp(endOffset, startOffset, int(shown.size()));
        return shown.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(Shown().size()); }
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    // Character positions are not worked out, so -1 reports no character at the point, just as
    // characterRect gives an empty rectangle.
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    using QAccessibleWidget::text;
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return Shown();
        // The widget's own: its accessible name, else its label's text.
        QString text = QAccessibleWidget::text(kind);
        // With neither a name nor a label's text, the shown text stands in so that the box is not
        // announced nameless.
        if (kind == QAccessible::Name && text.isEmpty())
            text = Shown();
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Box()->view()->isVisible();
        state.collapsed = !state.expanded;
        state.editable = Box()->isEditable();
        return state;
    }

    // The popup list, and the line edit of an editable box.
    int childCount() const override { return Box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        // The list is index 0 in both modes and the line edit index 1 only while editable;
        // childCount, child and indexOfChild must agree on this.
        if (index == 0)
            return QAccessible::queryAccessibleInterface(Box()->view());
        if (index == 1 && Box()->isEditable())
            return QAccessible::queryAccessibleInterface(Box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == Box()->view())
            return 0;
        if (Box()->isEditable() && child->object() == Box()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point arrives in screen coordinates, so it is mapped into the line edit before the
        // test; elsewhere no child is reported.
        if (Box()->isEditable() &&
            Box()->lineEdit()->rect().contains(Box()->lineEdit()->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }

    // Pressing it, or asking for its menu, opens the list (or closes an open one).
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return;
        if (Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The unchecked cast holds because the constructor accepts only a QComboBox.
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
    QString Shown() const
    {
        return Box()->isEditable() ? Box()->lineEdit()->text() : Box()->currentText();
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    // Qt asks with the object's own class name first and then those of its base classes, so
    // subclasses of QComboBox are served too. Null leaves the object to other factories.
    if (className != QLatin1String("QComboBox") || !object || !object->isWidgetType())
        return nullptr;
    auto* box = qobject_cast<QComboBox*>(object);
    return box ? new ComboBoxInterface(box) : nullptr;
}

} // namespace

void ComboBoxAccessibility::Install()
{
    // The local static's initialiser runs once, so repeated calls do not register Factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

} // namespace harkel::ui
