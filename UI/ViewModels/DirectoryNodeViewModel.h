#pragma once

#include "Core/Model/ScanState.h"
#include "UI/ViewModels/ISelectableItem.h"
#include "UI/ViewModels/ViewModelBase.h"

#include <memory>
#include <vector>

namespace harkel::core {
class DirectoryNode;
}

namespace harkel::ui {

class ListRowViewModel;

// A directory of the tree pane, over one node of the live size tree; also the treemap's
// current root and the list's directory.
//
// UI thread only; the node's totals are read atomically while workers may still add to them,
// and its children and files through snapshots. Nothing here subscribes to the node: Refresh,
// called by the main view model's refresh step, re-reads it and announces what changed.
//
// Ownership: wrappers are shared (the tree, the history and the selection may all hold one);
// a wrapper owns its child wrappers and shares the ownership of its tree's root through Node,
// so a wrapper never dangles after a delete or a new scan. A child that Refresh drops from the
// list stays valid for whoever still holds it, with no parent wrapper.
//
// Child wrappers are made lazily, on the first read of Children, so a huge tree costs wrappers
// only for the branches that were shown. Refresh keeps the wrappers of children that are still
// there (with their expansion and their own children), appends wrappers for new children and
// drops those of removed ones, and reports each change as a block of rows (the ChildrenAbout…
// and Children… signals), which a tree model turns into row inserts and removes.
class DirectoryNodeViewModel final : public ViewModelBase, public ISelectableItem
{
    Q_OBJECT

public:
    using Ptr = std::shared_ptr<DirectoryNodeViewModel>;

    // The names this view model announces its properties by.
    static inline const QString IsExpandedProperty = QStringLiteral("IsExpanded");
    static inline const QString ChildrenProperty = QStringLiteral("Children");
    static inline const QString TotalBytesProperty = QStringLiteral("TotalBytes");
    static inline const QString TotalItemsProperty = QStringLiteral("TotalItems");
    static inline const QString TotalBytesFormattedProperty = QStringLiteral("TotalBytesFormatted");
    static inline const QString HasIssuesProperty = QStringLiteral("HasIssues");
    static inline const QString StateProperty = QStringLiteral("State");
    static inline const QString HasSubdirectoriesProperty = QStringLiteral("HasSubdirectories");
    static inline const QString ListRowsProperty = QStringLiteral("ListRows");

    QStringList AnnouncedProperties() const override
    {
        return {IsExpandedProperty,
                ChildrenProperty,
                TotalBytesProperty,
                TotalItemsProperty,
                TotalBytesFormattedProperty,
                HasIssuesProperty,
                StateProperty,
                HasSubdirectoriesProperty,
                ListRowsProperty};
    }

    // node must be non-null and share the ownership of its tree's root.
    explicit DirectoryNodeViewModel(std::shared_ptr<core::DirectoryNode> node);
    ~DirectoryNodeViewModel() override;

    const std::shared_ptr<core::DirectoryNode>& Node() const { return m_node; }

    // The node's name as shown; the root wrapper's is the absolute root path.
    QString Name() const override;
    // The node's full path, computed on the first read and kept.
    std::string FullPath() const override;
    QString DisplayPath() const override;
    std::int64_t SizeBytes() const override { return TotalBytes(); }
    bool IsDirectory() const override { return true; }
    std::optional<std::int64_t> ItemCount() const override { return TotalItems(); }

    std::int64_t TotalBytes() const;
    std::int64_t TotalItems() const;
    QString TotalBytesFormatted() const;
    // The directory recorded an issue of its own.
    bool HasIssues() const;
    core::ScanState State() const;
    // The directory holds at least one subdirectory (read now, whatever the child list holds).
    bool HasSubdirectories() const;

    bool IsExpanded() const { return m_isExpanded; }
    void SetIsExpanded(bool value);

    // The child wrappers, in the order of the node's subdirectories; made on the first read.
    const std::vector<Ptr>& Children();
    bool HasChildrenList() const { return m_hasChildren; }
    // The wrapper whose Children hold this one (null for a root or a dropped wrapper), and the
    // position there.
    DirectoryNodeViewModel* ParentViewModel() const { return m_parent; }
    int Row() const { return m_row; }

    // The rows of the list pane for this directory, made anew on every call: subdirectories
    // first, then files, each group largest first (equal sizes keep the snapshot's order).
    std::vector<std::shared_ptr<ListRowViewModel>> ListRows() const;
    // The same for any directory of a live tree (node shares the ownership of its root).
    // Thread-safe: reads the tree only through snapshots and atomic totals, so a big list can
    // be built on the thread pool.
    static std::vector<std::shared_ptr<ListRowViewModel>>
    BuildListRows(const std::shared_ptr<core::DirectoryNode>& node);

    // Re-reads the node: updates the child list when it was made ("Children"), announces the
    // totals and states that changed ("TotalBytes", "TotalItems", "TotalBytesFormatted",
    // "HasIssues", "State", "HasSubdirectories", in that order), and announces "ListRows" when
    // the number of entries, the total bytes or the number of subdirectories with issues differ
    // from the last time it was announced, so rows are rebuilt with live sizes and marks but not
    // on every refresh. The first Refresh announces everything.
    void Refresh();
    // Refresh of this wrapper, then of every wrapper below whose children were made, top down.
    void RefreshTreeBranch();

signals:
    // Blocks of child rows, first to last inclusive; the list changes between the two signals
    // of a pair, exactly as a QAbstractItemModel's begin/end row calls expect.
    void ChildrenAboutToBeInserted(int first, int last);
    void ChildrenInserted(int first, int last);
    void ChildrenAboutToBeRemoved(int first, int last);
    void ChildrenRemoved(int first, int last);

private:
    Ptr MakeChild(core::DirectoryNode* node, int row);
    // Brings the child list in line with the node's subdirectories; true when it changed.
    bool SyncChildren();
    void RemoveChildren(int first, int last);

    std::shared_ptr<core::DirectoryNode> m_node;
    mutable QString m_name;                          // decoded on first use
    mutable std::unique_ptr<std::string> m_fullPath; // computed on first use

    std::vector<Ptr> m_children;
    bool m_hasChildren = false;
    DirectoryNodeViewModel* m_parent = nullptr; // not owning; cleared when dropped
    int m_row = -1;
    bool m_isExpanded = false;

    // What the last Refresh announced.
    bool m_refreshed = false;
    std::int64_t m_lastBytes = 0;
    std::int64_t m_lastItems = 0;
    bool m_lastHasIssues = false;
    core::ScanState m_lastState = core::ScanState::Pending;
    bool m_lastHasSubdirectories = false;
    std::int64_t m_lastEntryCount = -1;
    std::int64_t m_lastListedBytes = 0;
    std::int64_t m_lastMarkedSubdirectories = 0; // subdirectories with issues of their own
};

} // namespace harkel::ui
