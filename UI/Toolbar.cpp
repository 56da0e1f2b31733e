#include "UI/Toolbar.h"

#include "UI/ToolbarButton.h"

#include <QBoxLayout>
#include <QEvent>

namespace harkel::ui {

Toolbar::Toolbar(QWidget* parent) : QFrame(parent) {}

int Toolbar::LabelledWidth() const
{
    const auto* row = qobject_cast<const QBoxLayout*>(layout());
    if (!row)
        return sizeHint().width();
    // As the box lays its items out: their widths, the spacing between shown ones, the margins.
    int width = 0;
    int shown = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        if (item->isEmpty())
            continue;
        const auto* button = qobject_cast<const ToolbarButton*>(item->widget());
        width += button ? button->LabelledSizeHint().width() : item->sizeHint().width();
        ++shown;
    }
    const QMargins margins = row->contentsMargins();
    return width + std::max(shown - 1, 0) * row->spacing() + margins.left() + margins.right() +
           (QFrame::width() - contentsRect().width());
}

QSize Toolbar::minimumSizeHint() const
{
    // As narrow as the buttons with their icons alone.
    return {0, QFrame::minimumSizeHint().height()};
}

bool Toolbar::event(QEvent* event)
{
    // A button asks for another size (a restyle): decide before the row is laid out again.
    if (event->type() == QEvent::LayoutRequest)
        Fit();
    return QFrame::event(event);
}

void Toolbar::resizeEvent(QResizeEvent* event)
{
    Fit();
    QFrame::resizeEvent(event);
}

void Toolbar::Fit()
{
    const bool labelsShown = LabelledWidth() <= width();
    if (labelsShown == m_labelsShown)
        return;
    m_labelsShown = labelsShown;
    for (ToolbarButton* button : findChildren<ToolbarButton*>(Qt::FindDirectChildrenOnly))
        button->SetLabelShown(labelsShown);
}

} // namespace harkel::ui
