/*
 * Gives dialogs a common window: a content grid, button helpers, Enter and Escape handling, and a
 * height that can follow the content. A derived constructor fills Content and names its default
 * and cancel buttons, which keyPressEvent later clicks, so the outcome stays with the buttons' own
 * handlers. Showing the dialog and later layout requests lead to FitHeight, which does nothing
 * when a height was given. Palette changes refresh the edges of check boxes and line edits.
 */
#include "UI/Dialogs/DialogFrame.h"

#include "UI/Util/Widgets/ContainerAccessibility.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace harkel::ui {
namespace {

constexpr int ContentMargin = 20;
constexpr int ButtonSpacing = 8;
constexpr int TrailingRowTop = 12;
constexpr int SplitRowTop = 16;

} // namespace

DialogFrame::DialogFrame(QWidget* parent, const QString& title, int width,
                         std::optional<int> height)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_content(new QGridLayout(this)), m_heightToContent(!height)
{
    // A part hidden (a fact that does not apply) is no part of what a screen reader reads.
    ContainerAccessibility::Install();
    setWindowTitle(title);
    setSizeGripEnabled(false);
    m_content->setContentsMargins(ContentMargin, ContentMargin, ContentMargin, ContentMargin);
    m_content->setSpacing(0);
    // The dialog sizes itself (FitHeight); the layout must not impose a size of its own.
    m_content->setSizeConstraint(QLayout::SetNoConstraint);
    if (height)
        setFixedSize(width, *height);
    else
        setFixedWidth(width);
}

QPushButton* DialogFrame::MakeButton(const char* objectName, const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(objectName));
    // Enter is the dialog's business (keyPressEvent): no button becomes the default by focus.
    button->setAutoDefault(false);
    return button;
}

void DialogFrame::SetDefaultButton(QPushButton* button)
{
    // The old default gives up its mark first, so that two buttons don't carry it at once; a null
    // button leaves the dialog without a default.
    if (m_defaultButton)
        m_defaultButton->setDefault(false);
    m_defaultButton = button;
    if (button)
        button->setDefault(true);
}

void DialogFrame::SetCancelButton(QPushButton* button)
{
    m_cancelButton = button;
}

QHBoxLayout* DialogFrame::TrailingButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, TrailingRowTop, 0, 0);
    row->setSpacing(ButtonSpacing);
    // The stretch takes the spare width in front of the buttons and pushes them right. The row has
    // no parent yet: the caller must add it to a layout, which then owns it.
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    return row;
}

QGridLayout* DialogFrame::SplitButtonRow(QPushButton* action, QPushButton* close)
{
    auto* row = new QGridLayout;
    row->setContentsMargins(0, SplitRowTop, 0, 0);
    row->setSpacing(0);
    row->addWidget(action, 0, 0);
    // The empty middle column takes all spare width, which keeps the two buttons at opposite ends.
    row->setColumnStretch(1, 1);
    row->addWidget(close, 0, 2);
    return row;
}

QLayout* DialogFrame::Padded(QWidget* widget, QMargins margins)
{
    auto* cell = new QVBoxLayout;
    cell->setContentsMargins(margins);
    cell->setSpacing(0);
    cell->addWidget(widget);
    return cell;
}

void DialogFrame::keyPressEvent(QKeyEvent* event)
{
    // Shift and the keypad flag, which the numeric Enter key carries, still count as a plain key;
    // with Ctrl, Alt or Meta the key goes to QDialog.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* pressed = focused ? focused : m_defaultButton.data();
        if (pressed && pressed->isVisible() && pressed->isEnabled())
            pressed->click();
        // Accepted even when there was no button to press, so Enter goes no further than this
        // dialog.
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        // A click, unlike a bare reject, runs the button's handler, which may record an answer
        // first.
        if (m_cancelButton && m_cancelButton->isVisible() && m_cancelButton->isEnabled())
            m_cancelButton->click();
        else
            reject();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool DialogFrame::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // The layout has just been brought up to date: a changed text, font or padding.
    if (event->type() == QEvent::LayoutRequest)
        FitHeight();
    return handled;
}

void DialogFrame::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        ShowControlEdges();
}

void DialogFrame::ShowControlEdges()
{
    // The style darkens the window colour by 140 for the edge: start from half way between the
    // window and its text, lightened by as much.
    const QColor window = palette().color(QPalette::Window);
    const QColor text = palette().color(QPalette::WindowText);
    // For a grey window of 32 with text of 224 the edge is (32 + 224) / 2 = 128; lighter(140)
    // makes it about 179, and the style's darkening brings it back to about 128.
    const QColor edge((window.red() + text.red()) / 2, (window.green() + text.green()) / 2,
                      (window.blue() + text.blue()) / 2);
    // Only the Window role is set here, so the controls go on inheriting their other colours.
    QPalette own;
    own.setColor(QPalette::Window, edge.lighter(140));
    for (QWidget* child : findChildren<QWidget*>()) {
        if (qobject_cast<QCheckBox*>(child) || qobject_cast<QLineEdit*>(child))
            child->setPalette(own);
    }
}

void DialogFrame::setVisible(bool visible)
{
    // Done before the window appears, when the derived class has added its controls and text, so
    // it opens at its fitted height.
    if (visible) {
        ShowControlEdges();
        FitHeight();
    }
    QDialog::setVisible(visible);
}

void DialogFrame::FitHeight()
{
    if (!m_heightToContent)
        return;
    m_content->activate();
    const int height = m_content->hasHeightForWidth() ? m_content->totalHeightForWidth(width())
                                                      : m_content->totalSizeHint().height();
    // The height for the current width may be less than the parts' minimum; the larger of the two
    // wins.
    const int fitted = std::max(height, m_content->totalMinimumSize().height());
    // An unchanged height is not set again, except when it isn't fixed yet: the dialog may happen
    // to have the right height while still being resizable.
    if (fitted != this->height() || minimumHeight() != maximumHeight())
        setFixedHeight(fitted);
}

} // namespace harkel::ui
