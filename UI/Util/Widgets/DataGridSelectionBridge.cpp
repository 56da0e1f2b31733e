/*
 * Carries the selection between a grid and a selected-item property in both directions. A
 * selection change in the grid reads the row object from the model and sets it on the property; an
 * announcement from the property's owner looks up the same object's index and selects it. Both
 * handlers share one flag, true while either of them writes, so that the signal a write sets off
 * is not carried back. The grid's side is connected through SelectionModelFollower and so moves on
 * to a new selection model.
 */
#include "UI/Util/Widgets/DataGridSelectionBridge.h"

#include "UI/Util/Widgets/SelectionModelFollower.h"
#include "UI/ViewModels/ListRowViewModel.h"
#include "UI/ViewModels/ListRowsModel.h"
#include "UI/ViewModels/MainWindowViewModel.h"
#include "UI/ViewModels/ViewModelBase.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QItemSelectionModel>

namespace harkel::ui::DataGridSelectionBridge {
namespace {

// The row model under the grid's proxies, with the way from its indexes up to the grid's.
struct RowSource
{
    const ListRowsModel* Rows = nullptr;
    std::vector<const QAbstractProxyModel*> Proxies; // the grid's model first
};

RowSource FindRows(const QAbstractItemView* grid)
{
    RowSource source;
    const QAbstractItemModel* model = grid->model();
    // For a grid on proxy P over proxy Q over the rows, Proxies becomes {P, Q}. Rows stays null
    // when the grid has no model or the lowest one is not a ListRowsModel.
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        source.Proxies.push_back(proxy);
        model = proxy->sourceModel();
    }
    source.Rows = qobject_cast<const ListRowsModel*>(model);
    return source;
}

// Compares addresses only and never reads through row, so a row of an older list is simply not
// found. The search is linear.
int RowOf(const ListRowsModel& rows, const ListRowViewModel* row)
{
    const auto& all = rows.Rows();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].get() == row)
            return static_cast<int>(i);
    }
    return -1;
}

// The grid's index of the very row object; invalid when the grid does not show it.
QModelIndex GridIndexOf(const QAbstractItemView* grid, const ListRowViewModel* row)
{
    const RowSource source = FindRows(grid);
    if (!source.Rows || !row)
        return {};
    const int position = RowOf(*source.Rows, row);
    if (position < 0)
        return {};
    // Upwards the proxies are passed in reverse, Q before P: row 7 of the source may be row 4 in Q
    // and row 2 in P, the grid's. A proxy that filters the row out answers an invalid index, which
    // ends the loop.
    QModelIndex index = source.Rows->index(position, 0);
    for (auto it = source.Proxies.rbegin(); it != source.Proxies.rend() && index.isValid(); ++it)
        index = (*it)->mapFromSource(index);
    return index;
}

// Sets a flag for the life of a scope, also when the scope is left by an exception.
class Updating
{
public:
    explicit Updating(bool& flag) : m_flag(flag) { m_flag = true; }
    // Clears the flag rather than restoring it, so scopes must not nest; both handlers return
    // early when it is already set.
    ~Updating() { m_flag = false; }
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;

private:
    bool& m_flag;
};

} // namespace

bool ViewContains(const QAbstractItemView* grid, const ListRowViewModel* row)
{
    return GridIndexOf(grid, row).isValid();
}

void Attach(QAbstractItemView* grid, SelectedItemProperty selectedItem)
{
    // Shared, because the handlers outlive this call and must see the same flag.
    auto updating = std::make_shared<bool>(false);
    auto property = std::make_shared<SelectedItemProperty>(std::move(selectedItem));

    SelectionModelFollower::Follow(
        grid,
        [updating, property](QItemSelectionModel* selection, QObject* context) {
            QObject::connect(
                selection, &QItemSelectionModel::selectionChanged, context,
                [selection, updating, property] {
                    if (*updating)
                        return;
                    const QModelIndexList rows = selection->selectedRows();
                    if (rows.isEmpty())
                        return;
                    auto row =
                        rows.first().data(ListRowsModel::RowRole).value<ListRowsModel::RowPtr>();
                    // A row that carries no row object leaves the selected item as it is.
                    if (!row)
                        return;
                    // Raised before Set: an announcement made during Set then finds the flag and
                    // does not select the row again.
                    Updating scope(*updating);
                    property->Set(std::move(row));
                });
        },
        "DataGridSelectionBridge");

    QObject::connect(property->Owner, &ViewModelBase::PropertyChanged, grid,
                     [grid, updating, property](const QString& name) {
                         if (name != MainWindowViewModel::SelectedItemProperty || *updating)
                             return;
                         // Asked for at each announcement, since the grid may have been given
                         // another model since.
                         QItemSelectionModel* selection = grid->selectionModel();
                         if (!selection)
                             return;
                         Updating scope(*updating);
                         // Held for the whole handler. An item that is no list row casts to null,
                         // which gives an invalid index and so clears the selection.
                         const std::shared_ptr<ISelectableItem> item = property->Get();
                         const QModelIndex index =
                             GridIndexOf(grid, dynamic_cast<const ListRowViewModel*>(item.get()));
                         if (index.isValid())
                             selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
                         else
                             selection->clearSelection();
                     });
}

void Attach(QAbstractItemView* grid, MainWindowViewModel* viewModel)
{
    Attach(grid, {viewModel, [viewModel] { return viewModel->SelectedItem(); },
                  [viewModel](std::shared_ptr<ISelectableItem> item) {
                      viewModel->SetSelectedItem(std::move(item));
                  }});
}

} // namespace harkel::ui::DataGridSelectionBridge
