#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractItemView;
class QItemSelectionModel;

namespace harkel::ui {

// Keeps a helper connected to an item view's selection model, also after the view was given
// another model: QAbstractItemView::setModel makes a new selection model (a child of the view)
// and says nothing, so the follower watches the view's new children and connects the helper
// anew once the view has the new one:
//
//     SelectionModelFollower::Follow(view, [](QItemSelectionModel* selection, QObject* context) {
//         QObject::connect(selection, &QItemSelectionModel::selectionChanged, context, ...);
//     });
//
// Connections made with the context end when the view's selection model is replaced.
//
// Attaching to a view that has no selection model yet (no model set) is a programming error:
// an assertion in debug builds, std::logic_error otherwise.
//
// UI thread only. The follower is a child of the view and ends with it.
class SelectionModelFollower final : public QObject
{
    Q_OBJECT

public:
    using Connect = std::function<void(QItemSelectionModel* selection, QObject* context)>;

    // what names the helper in the error message ("TreeViewScrollLock").
    static void Follow(QAbstractItemView* view, Connect connect, const char* what);

    // Connects to the view's current selection model unless it is the one already followed.
    // Runs by itself a moment after the view made a new one.
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SelectionModelFollower(QAbstractItemView* view, Connect connect);

    QAbstractItemView* m_view; // the parent
    Connect m_connect;
    QPointer<QItemSelectionModel> m_selection;
    QObject* m_context = nullptr; // child; holds the connections to m_selection
    bool m_refreshPosted = false;
};

} // namespace harkel::ui
