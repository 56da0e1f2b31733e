/*
 * Compares, prints and owns the tiles of a layout. The tiles hold plain node pointers, and the
 * list's root pointer keeps the tree behind them alive; Share hands that ownership on to code that
 * needs a node for longer than the list.
 */
#include "UI/Treemap/TreemapTile.h"

#include "Core/Model/DirectoryNode.h"

#include <QDebug>

namespace harkel::ui {

// Checked only where pointers are 8 bytes; a new field may need the others reordered to fit.
static_assert(sizeof(void*) != 8 || sizeof(TreemapTile) <= 136,
              "tiles are kept by the ten thousand");

bool TreemapTile::operator==(const TreemapTile& other) const
{
    // Compares the coordinates one by one because QRectF's own == is approximate.
    return Bounds.x() == other.Bounds.x() && Bounds.y() == other.Bounds.y() &&
           Bounds.width() == other.Bounds.width() && Bounds.height() == other.Bounds.height() &&
           Depth == other.Depth && Kind == other.Kind &&
           AggregatedItemCount == other.AggregatedItemCount && Name == other.Name &&
           SizeBytes == other.SizeBytes && Node == other.Node && Parent == other.Parent &&
           LastModified == other.LastModified && RawName == other.RawName;
}

QDebug operator<<(QDebug debug, const TreemapTile& tile)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "TreemapTile { Bounds = " << tile.Bounds << ", Depth = " << tile.Depth
                    << ", Name = " << tile.Name << ", SizeBytes = " << tile.SizeBytes
                    << ", Kind = " << TileKindName(tile.Kind)
                    << ", Node = " << static_cast<const void*>(tile.Node)
                    << ", AggregatedItemCount = " << tile.AggregatedItemCount
                    << ", Parent = " << static_cast<const void*>(tile.Parent)
                    << ", LastModified = " << tile.LastModified << " }";
    return debug;
}

TreemapTileList::TreemapTileList(std::shared_ptr<core::DirectoryNode> root,
                                 std::vector<TreemapTile> tiles)
    : m_root(std::move(root)), m_tiles(std::move(tiles))
{}

std::shared_ptr<core::DirectoryNode> TreemapTileList::Share(core::DirectoryNode* node) const
{
    if (!node)
        return {};
    // The aliasing constructor points at the node but shares the root's reference count. A
    // separate owner made from the raw pointer would delete the node a second time.
    return std::shared_ptr<core::DirectoryNode>(m_root, node);
}

} // namespace harkel::ui
