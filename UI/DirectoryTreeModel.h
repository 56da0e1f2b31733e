#pragma once

#include "UI/ViewModels/DirectoryNodeViewModel.h"

#include <QAbstractItemModel>
#include <unordered_set>
#include <vector>

class QTreeView;

namespace harkel::ui {

// The tree pane's item model: one column over DirectoryNodeViewModel wrappers, the roots at
// the top level.
//
// Children are lazy twice over: a wrapper makes its child wrappers on the first read of its
// Children, and this model shows them only once a view fetches them (fetchMore, which a tree
// view calls when it expands an item). From then on the wrapper's row-block signals become row
// inserts and removes, so a refresh during a scan never resets the model and the views keep
// their expansion, selection and scroll position. A new set of roots (a new scan) replaces the
// top-level rows, also without a reset. Child lists that the view model makes for other
// reasons (finding a wrapper by path) stay out of the model until fetched.
//
// Each shown wrapper's announcements of its size or issues become dataChanged of its row, and
// of its expansion a call to ExpansionRequested, which FollowExpansion turns into the view's
// expand or collapse (and the view's back into the wrapper's IsExpanded).
//
// UI thread only. Holds the roots; every other wrapper is held by its parent wrapper, and a
// removed one is forgotten before the wrapper can die.
class DirectoryTreeModel final : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role
    {
        WrapperRole = Qt::UserRole + 1, // DirectoryNodeViewModel* (not owning)
        SizeTextRole,                   // TotalBytesFormatted
        HasIssuesRole,                  // bool
    };

    explicit DirectoryTreeModel(QObject* parent = nullptr);
    ~DirectoryTreeModel() override;

    // Shows new roots in place of the old ones; an empty list empties the model.
    void SetRoots(std::vector<DirectoryNodeViewModel::Ptr> roots);
    const std::vector<DirectoryNodeViewModel::Ptr>& Roots() const { return m_roots; }

    static DirectoryNodeViewModel* WrapperAt(const QModelIndex& index);
    // The same wrapper as a shared pointer (its parent wrapper, or the roots, hold it); null for
    // an invalid index.
    DirectoryNodeViewModel::Ptr WrapperPtrAt(const QModelIndex& index) const;
    // The index of a wrapper of this model's tree; with fetch, the child lists of its ancestors
    // are fetched as needed. Invalid for a wrapper outside the tree (dropped, or of older roots)
    // or, without fetch, in a branch not fetched yet.
    QModelIndex IndexOf(const DirectoryNodeViewModel* wrapper, bool fetch = true);

    // Keeps the view's expanded items and the wrappers' IsExpanded in step, both ways, and
    // repaints a row's expander when its subdirectories come or go (the view repaints only the
    // item of a changed row, right of its expander). The view must show this model.
    void FollowExpansion(QTreeView* view);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Nothing: the one column has no header to show (nor to be read out as "1").
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A shown wrapper's IsExpanded changed.
    void ExpansionRequested(const QModelIndex& index, bool expanded);
    void ExpanderChanged(const QModelIndex& index);

private:
    bool IsFetched(const DirectoryNodeViewModel* wrapper) const;
    QModelIndex IndexOfShown(const DirectoryNodeViewModel* wrapper) const;
    // A wrapper became a row of the model: follow its announcements.
    void Watch(DirectoryNodeViewModel* wrapper);
    // Its children became rows: follow its row blocks too.
    void WatchChildren(DirectoryNodeViewModel* wrapper);
    // Rows of wrapper's children are about to go: forget them and every fetched wrapper below.
    void Forget(DirectoryNodeViewModel* wrapper, int first, int last);
    void ForgetBranch(DirectoryNodeViewModel* wrapper);
    void OnWrapperPropertyChanged(DirectoryNodeViewModel* wrapper, const QString& name);

    std::vector<DirectoryNodeViewModel::Ptr> m_roots;
    // Wrappers whose children are rows of the model; not owning.
    std::unordered_set<const DirectoryNodeViewModel*> m_fetched;
};

} // namespace harkel::ui
