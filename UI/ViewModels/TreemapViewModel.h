#pragma once

#include "UI/ViewModels/DirectoryNodeViewModel.h"
#include "UI/ViewModels/RelayCommand.h"
#include "UI/ViewModels/ViewModelBase.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace harkel::core {
class DirectoryNode;
}

namespace harkel::ui {

// One step of the breadcrumb above the treemap: a directory's name as shown and its node.
// Equal when the names are equal and the nodes are the same object.
struct BreadcrumbSegment
{
    QString Name;
    std::shared_ptr<core::DirectoryNode> Node;

    bool operator==(const BreadcrumbSegment& other) const
    {
        return Name == other.Name && Node == other.Node;
    }
    // For diagnostics: "BreadcrumbSegment { Name = usr, Node = /usr }".
    QString ToString() const;
};

size_t qHash(const BreadcrumbSegment& segment, size_t seed = 0);

// A file of the size tree: the directory that holds it and its name's bytes.
struct TreemapFileRef
{
    std::shared_ptr<core::DirectoryNode> Parent;
    std::string Name;

    bool operator==(const TreemapFileRef& other) const = default;
};

// What the treemap pane shows: the directory laid out, the item outlined, a generation
// counter whose every change asks for a new layout of the live tree, the free-space figures,
// the drill command and the breadcrumb. The main view model writes all of it; the treemap
// control and the breadcrumb read it.
//
// UI thread only. Every setter announces only a real change (identity for the root and the
// outlined node).
class TreemapViewModel final : public ViewModelBase
{
    Q_OBJECT

public:
    using NodePtr = std::shared_ptr<core::DirectoryNode>;
    using DrillCallback = std::function<void(const NodePtr&)>;

    // The names this view model announces its properties by.
    static inline const QString CurrentRootProperty = QStringLiteral("CurrentRoot");
    static inline const QString BreadcrumbSegmentsProperty = QStringLiteral("BreadcrumbSegments");
    static inline const QString HighlightedNodeProperty = QStringLiteral("HighlightedNode");
    static inline const QString HighlightedFileProperty = QStringLiteral("HighlightedFile");
    static inline const QString ScanGenerationProperty = QStringLiteral("ScanGeneration");
    static inline const QString FreeSpaceBytesProperty = QStringLiteral("FreeSpaceBytes");
    static inline const QString DriveTotalBytesProperty = QStringLiteral("DriveTotalBytes");

    QStringList AnnouncedProperties() const override
    {
        return {CurrentRootProperty,     BreadcrumbSegmentsProperty, HighlightedNodeProperty,
                HighlightedFileProperty, ScanGenerationProperty,     FreeSpaceBytesProperty,
                DriveTotalBytesProperty};
    }

    explicit TreemapViewModel(DrillCallback drillCallback, QObject* parent = nullptr);

    // Announced as "CurrentRoot", then "BreadcrumbSegments"; a new root clears the outline
    // ("HighlightedNode", "HighlightedFile").
    const DirectoryNodeViewModel::Ptr& CurrentRoot() const { return m_currentRoot; }
    void SetCurrentRoot(DirectoryNodeViewModel::Ptr value);

    // The outlined item: a directory, or a file. The main view model keeps at most one set.
    const NodePtr& HighlightedNode() const { return m_highlightedNode; }
    void SetHighlightedNode(NodePtr value);
    const std::optional<TreemapFileRef>& HighlightedFile() const { return m_highlightedFile; }
    void SetHighlightedFile(std::optional<TreemapFileRef> value);

    std::int32_t ScanGeneration() const { return m_scanGeneration; }
    void SetScanGeneration(std::int32_t value);

    // Free bytes of the scanned file system while the free-space tile is on, else absent.
    std::optional<std::int64_t> FreeSpaceBytes() const { return m_freeSpaceBytes; }
    void SetFreeSpaceBytes(std::optional<std::int64_t> value);
    std::optional<std::int64_t> DriveTotalBytes() const { return m_driveTotalBytes; }
    void SetDriveTotalBytes(std::optional<std::int64_t> value);

    // Runs the drill callback with its parameter (absent passes absent). The breadcrumb binds
    // its segments' nodes to it; the treemap control calls Execute with a tile's node.
    RelayCommand<NodePtr>* DrillToCommand() const { return m_drillToCommand; }

    // The path from the top of the size tree down to CurrentRoot, made anew on every read;
    // empty without a root. The first segment's name is the scan root's absolute path.
    std::vector<BreadcrumbSegment> BreadcrumbSegments() const;

private:
    DrillCallback m_drillCallback;
    DirectoryNodeViewModel::Ptr m_currentRoot;
    NodePtr m_highlightedNode;
    std::optional<TreemapFileRef> m_highlightedFile;
    std::int32_t m_scanGeneration = 0;
    std::optional<std::int64_t> m_freeSpaceBytes;
    std::optional<std::int64_t> m_driveTotalBytes;
    RelayCommand<NodePtr>* m_drillToCommand; // child
};

} // namespace harkel::ui
