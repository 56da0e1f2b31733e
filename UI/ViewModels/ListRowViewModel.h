#pragma once

#include "UI/ViewModels/ISelectableItem.h"

#include <memory>

namespace harkel::core {
class DirectoryNode;
}

namespace harkel::ui {

// One row of the list pane: a subdirectory or a file of the listed directory, as it was when
// the row was built. Rows never change and announce nothing; a new list of rows is built
// whenever the list asks for one.
//
// UI thread only. A row keeps its values, and its Parent and Node alive, after the entry was
// deleted or a new scan replaced the tree (the nodes share ownership of their tree's root).
class ListRowViewModel final : public ISelectableItem
{
public:
    ListRowViewModel(std::string name, std::shared_ptr<core::DirectoryNode> parent,
                     std::shared_ptr<core::DirectoryNode> node, std::int64_t sizeBytes,
                     std::int64_t itemCount, double percentOfParent, bool isDirectory,
                     bool hasIssues);

    // The entry's name as shown, and its exact bytes.
    QString Name() const override;
    const std::string& NameBytes() const { return m_name; }
    const std::shared_ptr<core::DirectoryNode>& Parent() const { return m_parent; }
    // The subdirectory's node; null for a file.
    const std::shared_ptr<core::DirectoryNode>& Node() const { return m_node; }
    std::int64_t SizeBytes() const override { return m_sizeBytes; }
    // What the list's item column shows: counted files below a subdirectory, 1 for a file.
    std::int64_t ListItemCount() const { return m_itemCount; }
    // The selectable-item view: a file has no item count.
    std::optional<std::int64_t> ItemCount() const override;
    double PercentOfParent() const { return m_percentOfParent; }
    bool IsDirectory() const override { return m_isDirectory; }
    bool HasIssues() const { return m_hasIssues; }

    QString SizeFormatted() const;
    // The share without decimals in the current locale, a half rounded away from zero: "13%".
    QString PercentFormatted() const;

    // The parent's path and the name joined by "/" (none added after a path ending in "/").
    std::string FullPath() const override;
    QString DisplayPath() const override;

private:
    std::string m_name;
    mutable QString m_displayName; // decoded on first use: sorting by name reads it often
    std::shared_ptr<core::DirectoryNode> m_parent;
    std::shared_ptr<core::DirectoryNode> m_node;
    std::int64_t m_sizeBytes;
    std::int64_t m_itemCount;
    double m_percentOfParent;
    bool m_isDirectory;
    bool m_hasIssues;
};

} // namespace harkel::ui
