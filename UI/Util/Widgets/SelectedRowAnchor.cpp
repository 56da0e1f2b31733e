#include "UI/Util/Widgets/SelectedRowAnchor.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

namespace harkel::ui::SelectedRowAnchor {
namespace {

// A row whose height the view cannot tell.
constexpr int DefaultRowHeight = 24;

class Anchor final : public QObject
{
public:
    explicit Anchor(QAbstractItemView* view) : QObject(view), m_view(view)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_view && !m_pending &&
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
        const QModelIndexList selected = m_view->selectionModel()
                                             ? m_view->selectionModel()->selectedIndexes()
                                             : QModelIndexList();
        return selected.isEmpty() ? QModelIndex() : selected.first();
    }

    // The selected row's top in the viewport, when the row shows there.
    std::optional<int> SelectedTop() const
    {
        const QRect item = m_view->visualRect(Selected());
        if (!item.isValid() || item.bottom() < 0 || item.top() >= m_view->viewport()->height())
            return std::nullopt;
        return item.top();
    }

    void Restore()
    {
        m_pending = false;
        const QRect item = m_view->visualRect(Selected()); // lays a tree out first
        if (!item.isValid())
            return;
        const int height = item.height() > 0 ? item.height() : DefaultRowHeight;
        const int viewportHeight = m_view->viewport()->height();
        const int top = std::clamp(m_top, 0, std::max(0, viewportHeight - height));
        int shift = item.top() - top;
        if (m_view->verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
            // The scroll bar counts rows: the nearest whole rows that show the row whole.
            int rows = static_cast<int>(std::lround(static_cast<double>(shift) / height));
            const int placed = item.top() - rows * height;
            if (placed < 0)
                --rows;
            else if (placed + height > viewportHeight)
                ++rows;
            shift = rows;
        }
        QScrollBar* vertical = m_view->verticalScrollBar();
        vertical->setValue(vertical->value() + shift);
    }

    QAbstractItemView* m_view;
    bool m_pending = false;
    int m_top = 0;
};

} // namespace

void Attach(QAbstractItemView* view)
{
    new Anchor(view);
}

} // namespace harkel::ui::SelectedRowAnchor
