#include "UI/Util/Widgets/TreeViewScrollLock.h"

#include "UI/Util/Widgets/SelectedRowAnchor.h"
#include "UI/Util/Widgets/SelectionModelFollower.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace harkel::ui::TreeViewScrollLock {
namespace {

// A row whose height the view cannot tell.
constexpr int DefaultRowHeight = 24;

} // namespace

void Attach(QTreeView* tree)
{
    SelectionModelFollower::Follow(
        tree,
        [tree](QItemSelectionModel* selection, QObject* context) {
            QObject::connect(selection, &QItemSelectionModel::selectionChanged, context, [tree] {
                QTimer::singleShot(0, tree, [guard = QPointer<QTreeView>(tree)] {
                    if (guard)
                        ScrollSelectionIntoView(guard);
                });
            });
        },
        "TreeViewScrollLock");
    tree->setAutoScroll(false); // no scrollTo on every change of the current item
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    SelectedRowAnchor::Attach(tree);
}

void ScrollSelectionIntoView(QTreeView* tree)
{
    const QModelIndexList selected =
        tree->selectionModel() ? tree->selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty())
        return;
    // Position relative to the viewport; an item in a collapsed branch has none.
    const QModelIndex index = selected.first();
    const QRect item = tree->visualRect(index);
    if (!item.isValid())
        return;
    // The row reaches to the column's end; what the item shows ends sooner.
    const int itemWidth = std::min(item.width(), tree->sizeHintForIndex(index).width());
    const int rowHeight = item.height() > 0 ? item.height() : DefaultRowHeight;
    const int viewportWidth = tree->viewport()->width();
    const int viewportHeight = tree->viewport()->height();

    QScrollBar* vertical = tree->verticalScrollBar();
    int top = vertical->value();
    if (item.top() < 0)
        top += item.top();
    else if (item.top() + rowHeight > viewportHeight)
        top += item.top() + rowHeight - viewportHeight;

    QScrollBar* horizontal = tree->horizontalScrollBar();
    int left = horizontal->value();
    if (item.left() >= viewportWidth || item.left() + itemWidth <= 0)
        left = std::max(0, left + item.left());

    if (top != vertical->value())
        vertical->setValue(top);
    if (left != horizontal->value())
        horizontal->setValue(left);
}

} // namespace harkel::ui::TreeViewScrollLock
