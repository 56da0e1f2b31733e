/*
 * Gives assistive technology a filtered view of the children of four plain widget classes. Factory
 * picks the role by class name and makes a ContainerInterface, whose count, lookup and index all
 * go through ShownChildren and therefore agree. VisibilityWatcher, an event filter on the
 * application, turns the showing and hiding of such a container's children into accessibility
 * events. The decorative mark is a dynamic property on the widget itself, which both the list and
 * the watcher read.
 */
#include "UI/Util/Widgets/ContainerAccessibility.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFocusFrame>
#include <QMenu>
#include <QWidget>

namespace harkel::ui {
namespace {

constexpr char DecorativeProperty[] = "accessibleDecorative";

// The children the bus sees: as Qt lists a widget's children (no windows, menus or focus
// frames), without the hidden and the decorative ones.
QList<QWidget*> ShownChildren(const QWidget* parent)
{
    QList<QWidget*> shown;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // isHidden rather than !isVisible: it tells of the child's own state, so a container that
        // is itself not on screen still lists its children.
        if (!child || child->isWindow() || child->isHidden() ||
            ContainerAccessibility::IsDecorative(child) || qobject_cast<QFocusFrame*>(child) ||
            qobject_cast<QMenu*>(child) || child->objectName() == QLatin1String("qt_rubberband"))
            continue;
        shown.append(child);
    }
    return shown;
}

class ContainerInterface final : public QAccessibleWidget
{
public:
    ContainerInterface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return int(ShownChildren(widget()).size()); }

    QAccessibleInterface* child(int index) const override
    {
        // Built anew for each question, so an index holds only until the next show or hide. With
        // children A, B (hidden) and C, child(1) is C, C has index 1 and B has -1.
        const QList<QWidget*> children = ShownChildren(widget());
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(index))
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(ShownChildren(widget()).indexOf(static_cast<QWidget*>(child->object())));
    }
};

// Qt asks with the object's own class name first and then with each base's. Null passes the
// question on, so a QLabel gets its own interface before the name QFrame comes up.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // The roles Qt gives these classes.
    if (className == QLatin1String("QWidget"))
        return new ContainerInterface(widget, QAccessible::Client);
    if (className == QLatin1String("QFrame"))
        return new ContainerInterface(widget, QAccessible::Border);
    if (className == QLatin1String("QDialog"))
        return new ContainerInterface(widget, QAccessible::Dialog);
    if (className == QLatin1String("QSplitter"))
        return new ContainerInterface(widget, QAccessible::Splitter);
    return nullptr;
}

// Announces a child of a container that was shown or hidden as added or removed, so that a
// screen reader's copy of the container's children stays right.
class VisibilityWatcher final : public QObject
{
public:
    explicit VisibilityWatcher(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // isActive comes before the query below, so no interfaces are made while nobody listens.
        if ((type != QEvent::ShowToParent && type != QEvent::HideToParent) ||
            !QAccessible::isActive() || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* parent = widget->parentWidget();
        // A window or decorative widget is not on the container's list, so its coming and going is
        // not announced.
        if (!parent || widget->isWindow() || ContainerAccessibility::IsDecorative(widget) ||
            !dynamic_cast<ContainerInterface*>(QAccessible::queryAccessibleInterface(parent)))
            return false;
        QAccessibleEvent change(widget, type == QEvent::ShowToParent
                                            ? QAccessible::ObjectCreated
                                            : QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&change);
        // False lets the event go on to the widget.
        return false;
    }
};

} // namespace

void ContainerAccessibility::Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        // Call once the application object exists: without it only the factory is installed, and
        // later calls do not add the watcher.
        if (qApp)
            qApp->installEventFilter(new VisibilityWatcher(qApp));
        return true;
    }();
    (void)installed;
}

void ContainerAccessibility::SetDecorative(QWidget* widget)
{
    Install();
    // Marking announces nothing by itself, so mark a widget before its container is read.
    widget->setProperty(DecorativeProperty, true);
}

bool ContainerAccessibility::IsDecorative(const QWidget* widget)
{
    return widget->property(DecorativeProperty).toBool();
}

} // namespace harkel::ui
