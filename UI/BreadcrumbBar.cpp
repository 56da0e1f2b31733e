#include "UI/BreadcrumbBar.h"

#include "UI/Util/Widgets/Binding.h"
#include "UI/Util/Widgets/ContainerAccessibility.h"
#include "UI/Util/Widgets/StyleClass.h"
#include "UI/ViewModels/ICommand.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace harkel::ui {

BreadcrumbBar::BreadcrumbBar(QWidget* parent)
    : QScrollArea(parent), m_row(new QWidget), m_layout(new QHBoxLayout(m_row))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Path"));
    // The segments are the focus stops; the strip around them is none.
    setFocusPolicy(Qt::NoFocus);
    m_layout->setContentsMargins(8, 4, 8, 4);
    m_layout->setSpacing(4);
    m_layout->addStretch();
    setWidget(m_row);
    m_row->setAutoFillBackground(false); // after setWidget, which turns it on: the pane shows
    viewport()->setAutoFillBackground(false);
}

void BreadcrumbBar::SetSegments(const std::vector<BreadcrumbSegment>& segments)
{
    if (segments == m_segments)
        return;
    m_segments = segments;
    // The old buttons go later: one of them may be the one whose click led here.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The segments go where the strip stands in the window's focus chain (its place in the
    // screen's order), not at the chain's end where new widgets go. Qt links focus stops only:
    // the strip is one while they are linked.
    setFocusPolicy(Qt::TabFocus);
    QWidget* previous = this;
    for (const BreadcrumbSegment& segment : m_segments) {
        auto* button = new QToolButton(m_row);
        button->setText(segment.Name);
        button->setToolTip(segment.Name);
        button->setAccessibleName(segment.Name);
        button->setAutoRaise(true);
        StyleClass::Add(button, StyleClass::SmallButton);
        StyleClass::Add(button, StyleClass::FlatButton);
        if (m_command) {
            Binding::Command(button, m_command,
                             [node = segment.Node] { return QVariant::fromValue(node); });
        }
        m_layout->addWidget(button);
        QWidget::setTabOrder(previous, button);
        previous = button;
        // Drawn between segments, not read as one.
        auto* separator = new QLabel(QStringLiteral("\u203A"), m_row);
        StyleClass::Add(separator, StyleClass::Muted);
        ContainerAccessibility::SetDecorative(separator);
        m_layout->addWidget(separator);
        // Shown now rather than by the layout's later show, so the height below counts them.
        button->show();
        separator->show();
    }
    setFocusPolicy(Qt::NoFocus);
    m_layout->addStretch();
    updateGeometry();
    // After the row has been laid out anew.
    QTimer::singleShot(0, this, [this] { ScrollToEnd(); });
}

QSize BreadcrumbBar::sizeHint() const
{
    return QSize(m_row->sizeHint().width(), m_row->sizeHint().height());
}

QSize BreadcrumbBar::minimumSizeHint() const
{
    return QSize(0, m_row->sizeHint().height());
}

void BreadcrumbBar::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    ScrollToEnd();
}

void BreadcrumbBar::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
    event->accept();
}

void BreadcrumbBar::ScrollToEnd()
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
}

} // namespace harkel::ui
