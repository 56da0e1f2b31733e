// MainWindowViewModel: the selection shared by the tree, the list and the treemap; the history;
// the list pane's directory and sort.
#include "Core/Model/DirectoryNode.h"
#include "UI/ViewModels/ListRowViewModel.h"
#include "UI/ViewModels/ListRowsModel.h"
#include "UI/ViewModels/MainWindowViewModel.h"
#include "UI/ViewModels/TreemapViewModel.h"

namespace harkel::ui {
namespace {

// Sets a flag for the life of a scope, also when the scope is left by an exception.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

void MainWindowViewModel::SetSelectedNode(DirectoryNodeViewModel::Ptr value)
{
    if (value == m_selectedNode)
        return;
    m_selectedNode = std::move(value);
    OnPropertyChanged(SelectedNodeProperty);
    m_upCommand->RaiseCanExecuteChanged();

    // The selected item moves the tree's selection: the treemap's root, the selected item, the
    // history and the list stay.
    if (m_isSyncingListSelection)
        return;
    ShowSelectedNode();
}

void MainWindowViewModel::ShowSelectedNode()
{
    m_treemap->SetCurrentRoot(m_selectedNode);
    SetSelectedItem(m_selectedNode);
    // Also when the item stays (the root it was outlined in has gone).
    OutlineSelectedItem();
    PushHistory(m_selectedNode);
    SetListRoot(m_selectedNode);
}

void MainWindowViewModel::GoIntoDirectory(DirectoryNodeViewModel::Ptr wrapper)
{
    if (!wrapper)
        return;
    if (wrapper != m_selectedNode)
        SetSelectedNode(std::move(wrapper));
    else
        ShowSelectedNode(); // the tree had it selected for an item only
}

void MainWindowViewModel::SetSelectedItem(ItemPtr value)
{
    if (value == m_selectedItem)
        return;
    m_selectedItem = std::move(value);
    OnPropertyChanged(SelectedItemProperty);
    RaiseItemCommandStates();
    OnPropertyChanged(SelectedItemIsFileProperty);
    SyncListDirectorySelection(m_selectedItem);
    OutlineSelectedItem();
}

void MainWindowViewModel::OutlineSelectedItem()
{
    // The treemap outlines the selected item, unless it is the directory the treemap shows.
    NodePtr directory;
    std::optional<TreemapFileRef> file;
    if (const auto* wrapper = dynamic_cast<const DirectoryNodeViewModel*>(m_selectedItem.get())) {
        directory = wrapper->Node();
    } else if (const auto* row = dynamic_cast<const ListRowViewModel*>(m_selectedItem.get())) {
        if (row->Node())
            directory = row->Node();
        else
            file = TreemapFileRef{row->Parent(), row->NameBytes()};
    }
    const DirectoryNodeViewModel::Ptr& root = m_treemap->CurrentRoot();
    if (directory && root && directory == root->Node())
        directory = nullptr;
    m_treemap->SetHighlightedNode(std::move(directory));
    m_treemap->SetHighlightedFile(std::move(file));
}

void MainWindowViewModel::FollowSelectedRow()
{
    // A reload of the list made new rows: the selected row becomes the new row of its entry, so
    // that what the commands, the confirmation and the properties show is live. Nothing else
    // follows: it is the same entry.
    const auto* row = dynamic_cast<const ListRowViewModel*>(m_selectedItem.get());
    if (!row || row->Parent() != m_listRows->Directory())
        return;
    const int index = m_listRows->IndexOf(*row);
    if (index < 0)
        return;
    ListRowsModel::RowPtr current = m_listRows->RowAt(index);
    if (!current || current.get() == row)
        return;
    m_selectedItem = std::move(current);
    OnPropertyChanged(SelectedItemProperty);
}

bool MainWindowViewModel::SelectedItemIsFile() const
{
    const auto* row = dynamic_cast<const ListRowViewModel*>(m_selectedItem.get());
    return row && !row->IsDirectory();
}

void MainWindowViewModel::RaiseItemCommandStates()
{
    m_deleteCommand->RaiseCanExecuteChanged();
    m_openFileCommand->RaiseCanExecuteChanged();
    m_openFolderCommand->RaiseCanExecuteChanged();
    m_propertiesCommand->RaiseCanExecuteChanged();
    m_copyPathCommand->RaiseCanExecuteChanged();
}

void MainWindowViewModel::SyncListDirectorySelection(const ItemPtr& item)
{
    if (m_isSyncingListSelection || !item)
        return;
    // The tree selects a directory chosen elsewhere, and for a file the directory the list
    // shows, so that it never marks another item than the one the commands act on.
    DirectoryNodeViewModel::Ptr wrapper = std::dynamic_pointer_cast<DirectoryNodeViewModel>(item);
    if (const auto* row = dynamic_cast<const ListRowViewModel*>(item.get()))
        wrapper = row->Node() ? FindWrapperByPath(row->Node(), true) : m_listRoot;
    if (!wrapper || wrapper == m_selectedNode)
        return;
    const FlagScope syncing(m_isSyncingListSelection);
    SetSelectedNode(std::move(wrapper));
}

MainWindowViewModel::ItemPtr MainWindowViewModel::ListedRow(const NodePtr& parent,
                                                            const std::string& name,
                                                            const NodePtr& directory)
{
    if (!parent || parent != m_listRows->Directory())
        return nullptr;
    const ListRowViewModel probe(name, parent, directory, 0, 0, 0, directory != nullptr, false);
    const int index = m_listRows->IndexOf(probe);
    return index < 0 ? nullptr : m_listRows->RowAt(index);
}

bool MainWindowViewModel::SelectTreemapDirectory(const NodePtr& node)
{
    if (!node)
        return false;
    core::DirectoryNode* parent = node->Parent();
    ItemPtr item = parent ? ListedRow(NodePtr(node, parent), node->Name(), node) : nullptr;
    if (!item)
        item = FindWrapperByPath(node, true);
    if (!item)
        return false;
    SetSelectedItem(std::move(item));
    return true;
}

bool MainWindowViewModel::SelectTreemapFile(const NodePtr& parent, std::string name,
                                            std::int64_t sizeBytes)
{
    if (!parent)
        return false;
    ItemPtr item = ListedRow(parent, name, nullptr);
    // A file the list does not show gets a row of its own for the commands.
    if (!item)
        item = std::make_shared<ListRowViewModel>(std::move(name), parent, nullptr, sizeBytes, 0,
                                                  0.0, false, false);
    SetSelectedItem(std::move(item));
    return true;
}

DirectoryNodeViewModel::Ptr MainWindowViewModel::FindWrapperByPath(const NodePtr& node, bool expand)
{
    if (!m_rootNodeViewModel || !node)
        return nullptr;
    // The chain from the node up to the top; walked top first.
    std::vector<core::DirectoryNode*> chain;
    for (core::DirectoryNode* step = node.get(); step; step = step->Parent())
        chain.push_back(step);
    // The top must be this scan's root (a node of an older tree is not found).
    if (chain.back() != m_rootNodeViewModel->Node().get())
        return nullptr;
    chain.pop_back();
    DirectoryNodeViewModel::Ptr wrapper = m_rootNodeViewModel;
    while (!chain.empty()) {
        if (expand)
            wrapper->SetIsExpanded(true);
        const core::DirectoryNode* next = chain.back();
        chain.pop_back();
        DirectoryNodeViewModel::Ptr match;
        for (const DirectoryNodeViewModel::Ptr& child : wrapper->Children()) {
            if (child->Node().get() == next) {
                match = child;
                break;
            }
        }
        // Not in the child list yet (added by the scan since the last refresh).
        if (!match)
            return nullptr;
        wrapper = std::move(match);
    }
    return wrapper;
}

void MainWindowViewModel::SetSelectionFromTreemap(const NodePtr& node)
{
    GoIntoDirectory(FindWrapperByPath(node, false));
}

void MainWindowViewModel::ActivateListRow(const std::shared_ptr<ListRowViewModel>& row)
{
    if (!row)
        return;
    if (row->IsDirectory()) {
        GoIntoDirectory(FindWrapperByPath(row->Node(), true));
        return;
    }
    SetSelectedItem(row);
    if (m_openFileCommand->CanExecute())
        m_openFileCommand->Execute();
}

void MainWindowViewModel::PushHistory(const DirectoryNodeViewModel::Ptr& node)
{
    if (!m_isNavigatingHistory && node)
        m_history.Push(node);
}

void MainWindowViewModel::NavigateBack()
{
    Navigate(m_history.Back());
}

void MainWindowViewModel::NavigateForward()
{
    Navigate(m_history.Forward());
}

void MainWindowViewModel::Navigate(const std::optional<DirectoryNodeViewModel::Ptr>& entry)
{
    if (!entry)
        return;
    const FlagScope navigating(m_isNavigatingHistory);
    // The stored wrapper itself, even when a refresh has since replaced it in its parent.
    SetSelectedNode(*entry);
}

void MainWindowViewModel::SetListRoot(DirectoryNodeViewModel::Ptr value)
{
    if (value == m_listRoot)
        return;
    disconnect(m_listRootConnection);
    m_listRoot = std::move(value);
    if (m_listRoot) {
        // The list root's entries or total moved: merge the live rows in.
        m_listRootConnection = connect(m_listRoot.get(), &ViewModelBase::PropertyChanged, this,
                                       [this](const QString& name) {
                                           if (name == DirectoryNodeViewModel::ListRowsProperty)
                                               m_listRows->Reload();
                                       });
    }
    OnPropertyChanged(ListRootProperty);
    RebuildListRowsView();
}

void MainWindowViewModel::RebuildListRowsView()
{
    // Every new list starts from the saved sort.
    const int column =
        m_config.ListSortColumn ? ListRowsModel::ColumnForSortKey(*m_config.ListSortColumn) : -1;
    m_listRows->ApplySort(column,
                          m_config.ListSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_listRows->ShowDirectory(m_listRoot ? m_listRoot->Node() : nullptr);
    OnPropertyChanged(ListRowsViewProperty);
}

void MainWindowViewModel::OnListSortChanged(int column, Qt::SortOrder order)
{
    // No sort saves an absent column with the default direction.
    std::optional<QString> key;
    bool descending = true;
    if (column >= 0) {
        key = ListRowsModel::SortKey(column);
        descending = order == Qt::DescendingOrder;
    }
    if (key == m_config.ListSortColumn && descending == m_config.ListSortDescending)
        return;
    m_config = m_config.WithListSortColumn(key).WithListSortDescending(descending);
    SaveConfig();
    OnPropertyChanged(ListSortColumnProperty);
    OnPropertyChanged(ListSortDescendingProperty);
}

} // namespace harkel::ui
