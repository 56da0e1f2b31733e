/*
 * Presents a forest of directory wrappers to Qt views, with the wrapper's address as each index's
 * internal pointer. A branch is in one of two states: until fetchMore puts its wrapper into
 * m_fetched it reports no rows, and afterwards its child list is the row list. fetchMore also
 * subscribes to the wrapper's signals, which turn later changes into row inserts, removes and
 * dataChanged. ForgetBranch undoes this before wrappers leave, so that neither m_fetched nor a
 * connection refers to a removed one. IndexOfShown is the way back from wrapper to index, and
 * FollowExpansion connects a view's expanded state.
 */
#include "UI/DirectoryTreeModel.h"

#include "Core/Model/DirectoryNode.h"

#include <QTreeView>
#include <algorithm>

namespace harkel::ui {

DirectoryTreeModel::DirectoryTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

DirectoryTreeModel::~DirectoryTreeModel() = default;

void DirectoryTreeModel::SetRoots(std::vector<DirectoryNodeViewModel::Ptr> roots)
{
    // Rows out and rows in rather than a reset: views treat it like any other change.
    if (!m_roots.empty()) {
        beginRemoveRows({}, 0, static_cast<int>(m_roots.size()) - 1);
        // The wrappers are forgotten while m_roots still holds them, as ForgetBranch walks their
        // child lists. An empty list skips the whole block, because a range of rows ending at -1
        // is not valid.
        for (const DirectoryNodeViewModel::Ptr& root : m_roots)
            ForgetBranch(root.get());
        m_fetched.clear();
        m_roots.clear();
        endRemoveRows();
    }
    if (!roots.empty()) {
        beginInsertRows({}, 0, static_cast<int>(roots.size()) - 1);
        m_roots = std::move(roots);
        for (const DirectoryNodeViewModel::Ptr& root : m_roots)
            Watch(root.get());
        endInsertRows();
    }
}

DirectoryNodeViewModel* DirectoryTreeModel::WrapperAt(const QModelIndex& index)
{
    return index.isValid() ? static_cast<DirectoryNodeViewModel*>(index.internalPointer())
                           : nullptr;
}

DirectoryNodeViewModel::Ptr DirectoryTreeModel::WrapperPtrAt(const QModelIndex& index) const
{
    DirectoryNodeViewModel* wrapper = WrapperAt(index);
    if (!wrapper)
        return nullptr;
    // A child is found through its row in the parent's list, which holds the shared pointer. A
    // root has no parent to ask, so the roots are searched by address.
    if (DirectoryNodeViewModel* parentWrapper = wrapper->ParentViewModel())
        return parentWrapper->Children()[static_cast<std::size_t>(wrapper->Row())];
    const auto root = std::find_if(m_roots.begin(), m_roots.end(),
                                   [wrapper](const auto& r) { return r.get() == wrapper; });
    return root == m_roots.end() ? nullptr : *root;
}

bool DirectoryTreeModel::IsFetched(const DirectoryNodeViewModel* wrapper) const
{
    return m_fetched.contains(wrapper);
}

QModelIndex DirectoryTreeModel::IndexOfShown(const DirectoryNodeViewModel* wrapper) const
{
    if (!wrapper)
        return {};
    const DirectoryNodeViewModel* parentWrapper = wrapper->ParentViewModel();
    if (parentWrapper) {
        // One look at the parent is enough: a wrapper enters m_fetched through an index of its own
        // row, so a fetched parent is itself shown.
        if (!IsFetched(parentWrapper))
            return {};
        return createIndex(wrapper->Row(), 0, const_cast<DirectoryNodeViewModel*>(wrapper));
    }
    const auto root = std::find_if(m_roots.begin(), m_roots.end(),
                                   [wrapper](const auto& r) { return r.get() == wrapper; });
    if (root == m_roots.end())
        return {};
    return createIndex(static_cast<int>(root - m_roots.begin()), 0,
                       const_cast<DirectoryNodeViewModel*>(wrapper));
}

// Takes root/a/b/c with just root fetched: the walk up from c collects b, then a, and stops at a,
// whose parent is fetched. Fetching in reverse order, a and then b, gives each fetchMore a valid
// index, and c then has one too.
QModelIndex DirectoryTreeModel::IndexOf(const DirectoryNodeViewModel* wrapper, bool fetch)
{
    if (!fetch)
        return IndexOfShown(wrapper);
    // The chain up to a shown wrapper (or to the top, when the wrapper is not in this tree).
    std::vector<DirectoryNodeViewModel*> unfetched;
    const DirectoryNodeViewModel* current = wrapper;
    while (current && current->ParentViewModel() && !IsFetched(current->ParentViewModel())) {
        unfetched.push_back(current->ParentViewModel());
        current = current->ParentViewModel();
    }
    // Tested before the first fetch, so a wrapper from an older tree changes nothing in the model.
    if (!current || !IndexOfShown(current).isValid())
        return {};
    for (auto it = unfetched.rbegin(); it != unfetched.rend(); ++it)
        fetchMore(IndexOfShown(*it));
    return IndexOfShown(wrapper);
}

void DirectoryTreeModel::FollowExpansion(QTreeView* view)
{
    connect(this, &DirectoryTreeModel::ExpansionRequested, view,
            [view](const QModelIndex& index, bool expanded) {
                // This comparison ends the loop between view and wrapper: an expand by the user
                // sets IsExpanded, whose announcement comes back here and finds the view already
                // in that state.
                if (view->isExpanded(index) != expanded)
                    view->setExpanded(index, expanded);
            });
    connect(this, &DirectoryTreeModel::ExpanderChanged, view, [view](const QModelIndex& index) {
        const QRect item = view->visualRect(index);
        // The strip from the left edge of the viewport to the start of the item holds the
        // indentation and the expander. An item that is not laid out has an invalid rectangle and
        // needs no repaint.
        if (item.isValid())
            view->viewport()->update(QRect(0, item.top(), item.left(), item.height()));
    });
    const auto follow = [](bool expanded) {
        return [expanded](const QModelIndex& index) {
            if (DirectoryNodeViewModel* wrapper = WrapperAt(index))
                wrapper->SetIsExpanded(expanded);
        };
    };
    connect(view, &QTreeView::expanded, this, follow(true));
    connect(view, &QTreeView::collapsed, this, follow(false));
    // Rows that arrive already expanded (roots of a new scan, a branch fetched by a search).
    const auto expandShown = [this, view](const QModelIndex& parent, int first, int last) {
        for (int row = first; row <= last; ++row) {
            const QModelIndex child = index(row, 0, parent);
            // Expanding a row can make the view fetch its children, which inserts rows and runs
            // this again one level down, so a whole expanded branch opens step by step.
            if (WrapperAt(child)->IsExpanded() && !view->isExpanded(child))
                view->setExpanded(child, true);
        }
    };
    connect(this, &QAbstractItemModel::rowsInserted, view, expandShown);
}

void DirectoryTreeModel::Watch(DirectoryNodeViewModel* wrapper)
{
    // The model is the context object of the connections here and in WatchChildren; that is what
    // lets ForgetBranch cut them by sender and receiver, without keeping connection handles.
    connect(wrapper, &ViewModelBase::PropertyChanged, this,
            [this, wrapper](const QString& name) { OnWrapperPropertyChanged(wrapper, name); });
}

// Each pair of signals encloses one change of the child list, as the begin and end calls of the
// model require. New children are watched in the second half, once they are in the list; leaving
// ones are forgotten in the first half, while they still are.
void DirectoryTreeModel::WatchChildren(DirectoryNodeViewModel* wrapper)
{
    connect(wrapper, &DirectoryNodeViewModel::ChildrenAboutToBeInserted, this,
            [this, wrapper](int first, int last) {
                beginInsertRows(IndexOfShown(wrapper), first, last);
            });
    connect(wrapper, &DirectoryNodeViewModel::ChildrenInserted, this,
            [this, wrapper](int first, int last) {
                const auto& children = wrapper->Children();
                for (int row = first; row <= last; ++row)
                    Watch(children[static_cast<std::size_t>(row)].get());
                endInsertRows();
            });
    connect(wrapper, &DirectoryNodeViewModel::ChildrenAboutToBeRemoved, this,
            [this, wrapper](int first, int last) {
                beginRemoveRows(IndexOfShown(wrapper), first, last);
                Forget(wrapper, first, last);
            });
    connect(wrapper, &DirectoryNodeViewModel::ChildrenRemoved, this,
            [this](int, int) { endRemoveRows(); });
}

void DirectoryTreeModel::Forget(DirectoryNodeViewModel* wrapper, int first, int last)
{
    const auto& children = wrapper->Children();
    for (int row = first; row <= last; ++row)
        ForgetBranch(children[static_cast<std::size_t>(row)].get());
}

void DirectoryTreeModel::ForgetBranch(DirectoryNodeViewModel* wrapper)
{
    // Without recursion: a fetched chain can be as deep as the tree.
    std::vector<DirectoryNodeViewModel*> pending{wrapper};
    while (!pending.empty()) {
        DirectoryNodeViewModel* current = pending.back();
        pending.pop_back();
        disconnect(current, nullptr, this, nullptr);
        // A wrapper that was not fetched has no watched children, so the walk stops there. Going
        // on would also read Children, which could create a child list just to forget it.
        if (m_fetched.erase(current) == 0)
            continue;
        for (const DirectoryNodeViewModel::Ptr& child : current->Children())
            pending.push_back(child.get());
    }
}

void DirectoryTreeModel::OnWrapperPropertyChanged(DirectoryNodeViewModel* wrapper,
                                                  const QString& name)
{
    // A change of the subdirectories' presence is a change of the row too: the view tests the
    // row for children again and shows or drops its expander.
    if (name == DirectoryNodeViewModel::TotalBytesFormattedProperty ||
        name == DirectoryNodeViewModel::HasIssuesProperty ||
        name == DirectoryNodeViewModel::HasSubdirectoriesProperty) {
        const QModelIndex index = IndexOfShown(wrapper);
        if (!index.isValid())
            return;
        emit dataChanged(index, index);
        if (name == DirectoryNodeViewModel::HasSubdirectoriesProperty)
            emit ExpanderChanged(index);
    } else if (name == DirectoryNodeViewModel::IsExpandedProperty) {
        // A wrapper that is not shown has no row to expand; its state is picked up when its row is
        // inserted, by the rowsInserted handler of FollowExpansion.
        const QModelIndex index = IndexOfShown(wrapper);
        if (index.isValid())
            emit ExpansionRequested(index, wrapper->IsExpanded());
    }
}

QModelIndex DirectoryTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid()) {
        if (row >= static_cast<int>(m_roots.size()))
            return {};
        return createIndex(row, 0, m_roots[static_cast<std::size_t>(row)].get());
    }
    DirectoryNodeViewModel* wrapper = WrapperAt(parent);
    // A child list may exist before it is fetched, so its size alone does not decide; rowCount
    // makes the same test, and the two must agree.
    if (!IsFetched(wrapper) || row >= static_cast<int>(wrapper->Children().size()))
        return {};
    return createIndex(row, 0, wrapper->Children()[static_cast<std::size_t>(row)].get());
}

QModelIndex DirectoryTreeModel::parent(const QModelIndex& child) const
{
    const DirectoryNodeViewModel* wrapper = WrapperAt(child);
    // For a root the parent wrapper is null, which IndexOfShown turns into the invalid index that
    // stands for the top level.
    return wrapper ? IndexOfShown(wrapper->ParentViewModel()) : QModelIndex();
}

int DirectoryTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_roots.size());
    if (parent.column() != 0)
        return 0;
    DirectoryNodeViewModel* wrapper = WrapperAt(parent);
    return IsFetched(wrapper) ? static_cast<int>(wrapper->Children().size()) : 0;
}

int DirectoryTreeModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() && parent.column() != 0 ? 0 : 1;
}

bool DirectoryTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return !m_roots.empty();
    if (parent.column() != 0)
        return false;
    DirectoryNodeViewModel* wrapper = WrapperAt(parent);
    if (IsFetched(wrapper))
        return !wrapper->Children().empty();
    // Asks the directory node and not the wrapper's Children, so drawing an expander creates no
    // wrappers. An unfetched directory with three subdirectories thus has rowCount 0, yet
    // hasChildren and canFetchMore are true, which tells the view to offer an expander and to
    // fetch.
    return wrapper->Node()->SubdirectoryCount() > 0;
}

bool DirectoryTreeModel::canFetchMore(const QModelIndex& parent) const
{
    // A directory without subdirectories (yet) makes no child list.
    const DirectoryNodeViewModel* wrapper = WrapperAt(parent);
    return wrapper && parent.column() == 0 && !IsFetched(wrapper) &&
           wrapper->Node()->SubdirectoryCount() > 0;
}

void DirectoryTreeModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    DirectoryNodeViewModel* wrapper = WrapperAt(parent);
    const auto& children = wrapper->Children(); // made now unless a search made them earlier
    // Reading Children comes before WatchChildren, so making the list is not reported as an insert
    // as well. The row count goes from 0 to the full size at the insert into m_fetched, which
    // therefore has to lie between begin and end.
    if (!children.empty())
        beginInsertRows(parent, 0, static_cast<int>(children.size()) - 1);
    m_fetched.insert(wrapper);
    for (const DirectoryNodeViewModel::Ptr& child : children)
        Watch(child.get());
    // Done for an empty list too, so that children arriving later become rows.
    WatchChildren(wrapper);
    if (!children.empty())
        endInsertRows();
}

QVariant DirectoryTreeModel::data(const QModelIndex& index, int role) const
{
    const DirectoryNodeViewModel* wrapper = WrapperAt(index);
    if (!wrapper)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return wrapper->Name();
    case Qt::AccessibleTextRole:
        // The size is part of the spoken text because the display text holds the name alone.
        return wrapper->Name() + QStringLiteral(", ") + wrapper->TotalBytesFormatted();
    case Qt::ToolTipRole:
        return wrapper->HasIssues() ? QVariant(QStringLiteral("Some children couldn't be read"))
                                    : QVariant();
    case WrapperRole:
        return QVariant::fromValue(const_cast<DirectoryNodeViewModel*>(wrapper));
    case SizeTextRole:
        return wrapper->TotalBytesFormatted();
    case HasIssuesRole:
        return wrapper->HasIssues();
    default:
        return {};
    }
}

QVariant DirectoryTreeModel::headerData(int, Qt::Orientation, int) const
{
    return {};
}

Qt::ItemFlags DirectoryTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace harkel::ui
