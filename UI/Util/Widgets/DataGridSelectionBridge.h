#pragma once

#include <functional>
#include <memory>

class QAbstractItemView;

namespace harkel::ui {

class ISelectableItem;
class ListRowViewModel;
class MainWindowViewModel;
class ViewModelBase;

// Keeps the list pane's selected row and a view model's selected item in step, both ways,
// without echoing a change back to where it came from:
//
//   * a row selected in the grid becomes the selected item; a grid left without a selection
//     leaves the selected item alone;
//   * each announcement of "SelectedItem" selects that row in the grid when the grid holds that
//     very row object, and otherwise (a tree directory, nothing, a row of an older list) clears
//     the grid's selection.
//
// The grid shows a ListRowsModel, directly or through proxy models; its rows carry their
// ListRowViewModel under ListRowsModel::RowRole.
//
// UI thread only. Attach once, after the grid has its model (before, it is a programming error:
// an assertion, or std::logic_error in a release build); a later model is followed. The
// connections end with the grid or the view model.
namespace DataGridSelectionBridge {

struct SelectedItemProperty
{
    ViewModelBase* Owner; // announces MainWindowViewModel::SelectedItemProperty
    std::function<std::shared_ptr<ISelectableItem>()> Get;
    std::function<void(std::shared_ptr<ISelectableItem>)> Set;
};

void Attach(QAbstractItemView* grid, SelectedItemProperty selectedItem);
// The main view model's SelectedItem.
void Attach(QAbstractItemView* grid, MainWindowViewModel* viewModel);

// Whether the grid's rows include this very row object (identity, not an equal entry).
bool ViewContains(const QAbstractItemView* grid, const ListRowViewModel* row);

} // namespace DataGridSelectionBridge
} // namespace harkel::ui
