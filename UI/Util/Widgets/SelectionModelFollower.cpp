/*
 * Runs a callback on a view's selection model, and again each time the view has a new one. The
 * event filter notices new children of the view and queues Refresh, which compares the models and,
 * on a change, replaces the context object that the callback's connections hang on.
 */
#include "UI/Util/Widgets/SelectionModelFollower.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <stdexcept>
#include <string>

namespace harkel::ui {

void SelectionModelFollower::Follow(QAbstractItemView* view, Connect connect, const char* what)
{
    const bool hasSelectionModel = view && view->selectionModel();
    Q_ASSERT_X(hasSelectionModel, what, "attach after the view's model is set");
    if (!hasSelectionModel) {
        throw std::logic_error(std::string(what) +
                               ": the view has no selection model; attach after setting its model");
    }
    auto* follower = new SelectionModelFollower(view, std::move(connect));
    follower->Refresh();
}

SelectionModelFollower::SelectionModelFollower(QAbstractItemView* view, Connect connect)
    : QObject(view), m_view(view), m_connect(std::move(connect))
{
    view->installEventFilter(this);
}

void SelectionModelFollower::Refresh()
{
    m_refreshPosted = false;
    QItemSelectionModel* selection = m_view->selectionModel();
    // Other new children of the view lead here too, and end here. m_selection turns null when its
    // model is deleted, so a new model at the same address is not taken for the old.
    if (!selection || selection == m_selection)
        return;
    // Ends the old connections before new ones are made.
    delete m_context;
    m_context = new QObject(this);
    m_selection = selection;
    m_connect(selection, m_context);
}

bool SelectionModelFollower::eventFilter(QObject* watched, QEvent* event)
{
    // The new selection model announces itself as a child while it is still being made; the
    // view takes it only afterwards.
    if (watched == m_view && event->type() == QEvent::ChildAdded && !m_refreshPosted) {
        // Several children added in one go share a single queued Refresh.
        m_refreshPosted = true;
        QMetaObject::invokeMethod(this, &SelectionModelFollower::Refresh, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace harkel::ui
