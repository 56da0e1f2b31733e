/*
 * Holds the treemap pane's state and passes each change through SetField, so that setting an equal
 * value sends no signal. A new root has follow-up work: it announces the breadcrumb and drops both
 * outlines. The breadcrumb has no field of its own and is built from the parent links above the
 * current root.
 */
#include "UI/ViewModels/TreemapViewModel.h"

#include "Core/Model/DirectoryNode.h"

#include <QFile>
#include <QHashFunctions>
#include <algorithm>

namespace harkel::ui {

using core::DirectoryNode;

QString BreadcrumbSegment::ToString() const
{
    const QString node =
        Node ? QFile::decodeName(QByteArray::fromStdString(Node->FullPath())) : QString();
    return QStringLiteral("BreadcrumbSegment { Name = ") + Name + QStringLiteral(", Node = ") +
           node + QStringLiteral(" }");
}

size_t qHash(const BreadcrumbSegment& segment, size_t seed)
{
    // Hashes the node's address, not its path, to agree with operator==, which compares the
    // pointers.
    return qHashMulti(seed, segment.Name, segment.Node.get());
}

TreemapViewModel::TreemapViewModel(DrillCallback drillCallback, QObject* parent)
    : ViewModelBase(parent), m_drillCallback(std::move(drillCallback)),
      m_drillToCommand(new RelayCommand<NodePtr>(
          [this](const NodePtr& node) {
              if (m_drillCallback)
                  m_drillCallback(node);
          },
          {}, this))
{}

void TreemapViewModel::SetCurrentRoot(DirectoryNodeViewModel::Ptr value)
{
    if (!SetField(m_currentRoot, std::move(value), CurrentRootProperty))
        return;
    // Nothing is stored for the breadcrumb, so SetField cannot announce it. The outlines are
    // cleared after this, and receivers of these two signals may still see the old ones.
    OnPropertyChanged(BreadcrumbSegmentsProperty);
    SetHighlightedNode(nullptr);
    SetHighlightedFile(std::nullopt);
}

void TreemapViewModel::SetHighlightedNode(NodePtr value)
{
    SetField(m_highlightedNode, std::move(value), HighlightedNodeProperty);
}

void TreemapViewModel::SetHighlightedFile(std::optional<TreemapFileRef> value)
{
    SetField(m_highlightedFile, std::move(value), HighlightedFileProperty);
}

void TreemapViewModel::SetScanGeneration(std::int32_t value)
{
    SetField(m_scanGeneration, value, ScanGenerationProperty);
}

void TreemapViewModel::SetFreeSpaceBytes(std::optional<std::int64_t> value)
{
    SetField(m_freeSpaceBytes, value, FreeSpaceBytesProperty);
}

void TreemapViewModel::SetDriveTotalBytes(std::optional<std::int64_t> value)
{
    SetField(m_driveTotalBytes, value, DriveTotalBytesProperty);
}

std::vector<BreadcrumbSegment> TreemapViewModel::BreadcrumbSegments() const
{
    std::vector<BreadcrumbSegment> segments;
    if (!m_currentRoot)
        return segments;
    const NodePtr& owner = m_currentRoot->Node();
    for (DirectoryNode* node = owner.get(); node; node = node->Parent()) {
        // The aliasing constructor makes a pointer to the ancestor that shares ownership with the
        // current root's node, since Parent() gives only a raw pointer.
        segments.push_back(
            {QFile::decodeName(QByteArray::fromStdString(node->Name())), NodePtr(owner, node)});
    }
    // The walk runs upwards: for a scan of /usr showing /usr/share/doc it collects doc, share,
    // /usr, and the breadcrumb needs /usr first.
    std::reverse(segments.begin(), segments.end());
    return segments;
}

} // namespace harkel::ui
