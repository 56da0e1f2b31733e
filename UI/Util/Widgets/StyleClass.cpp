#include "UI/Util/Widgets/StyleClass.h"

#include <QStyle>
#include <QWidget>

namespace harkel::ui::StyleClass {

void Add(QWidget* widget, const char* styleClass)
{
    QStringList classes = widget->property(PropertyName).toStringList();
    const QString added = QString::fromLatin1(styleClass);
    if (classes.contains(added))
        return;
    classes.append(added);
    widget->setProperty(PropertyName, classes);
    // A plain QWidget paints a style-sheet background only when asked to.
    widget->setAttribute(Qt::WA_StyledBackground);
    // Property selectors are matched when a widget is polished.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

} // namespace harkel::ui::StyleClass
