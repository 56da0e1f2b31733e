#include "UI/Util/Widgets/TreeViewScrollLock.h"

#include "UI/Util/Widgets/SelectionModelFollower.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <optional>

namespace harkel::ui::TreeViewScrollLock {
namespace {

// A row whose height the view cannot tell.
constexpr int DefaultRowHeight = 24;

// Keeps the selected row where it was through a restyle (a density or font change), which lays
// the rows out at other heights while the view keeps its offset in pixels: the row's place in
// the viewport is noted before the view takes the change, and the view scrolled back to it once
// it has laid itself out again.
class RestyleAnchor final : public QObject
{
public:
    explicit RestyleAnchor(QTreeView* tree) : QObject(tree), m_tree(tree)
    {
        tree->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_tree && !m_pending &&
            (type == QEvent::StyleChange || type == QEvent::FontChange)) {
            // Before the view handles the event: the rows still have their old heights.
            if (const std::optional<int> top = SelectedTop()) {
                m_pending = true;
                m_top = *top;
                QTimer::singleShot(0, this, [this] { Restore(); });
            }
        }
        return false;
    }

private:
    QModelIndex Selected() const
    {
        const QModelIndexList selected = m_tree->selectionModel()
                                             ? m_tree->selectionModel()->selectedIndexes()
                                             : QModelIndexList();
        return selected.isEmpty() ? QModelIndex() : selected.first();
    }

    // The selected row's top in the viewport, when the row shows there.
    std::optional<int> SelectedTop() const
    {
        const QRect item = m_tree->visualRect(Selected());
        if (!item.isValid() || item.bottom() < 0 || item.top() >= m_tree->viewport()->height())
            return std::nullopt;
        return item.top();
    }

    void Restore()
    {
        m_pending = false;
        const QRect item = m_tree->visualRect(Selected()); // lays the view out first
        if (!item.isValid())
            return;
        const int height = item.height() > 0 ? item.height() : DefaultRowHeight;
        const int top = std::clamp(m_top, 0, std::max(0, m_tree->viewport()->height() - height));
        QScrollBar* vertical = m_tree->verticalScrollBar();
        vertical->setValue(vertical->value() + item.top() - top);
    }

    QTreeView* m_tree;
    bool m_pending = false;
    int m_top = 0;
};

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
    new RestyleAnchor(tree);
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
