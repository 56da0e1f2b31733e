#pragma once

#include "Core/Model/Ticks.h"
#include "UI/Treemap/TileKind.h"

#include <QRectF>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QDebug;

namespace harkel::core {
class DirectoryNode;
}

namespace harkel::ui {

// One laid-out rectangle of the treemap; filled once by the layout and never changed.
//
// The node pointers are not owning: they stay valid while the TreemapTileList that holds the
// tile lives (or anything else that shares the ownership of the tree). Kept compact, since a
// zoomed-in layout can have tens of thousands of tiles: 136 bytes plus the name's text.
struct TreemapTile
{
    QRectF Bounds;          // world units
    std::int32_t Depth = 0; // 0 for the children of the laid-out root
    TileKind Kind = TileKind::File;
    std::int32_t AggregatedItemCount = 0;  // Aggregation tiles: how many items; 0 otherwise
    QString Name;                          // decoded for display; "" (aggregate), "Free space"
    std::int64_t SizeBytes = 0;            // as read during the layout; free bytes; summed bytes
    core::DirectoryNode* Node = nullptr;   // Directory tiles only
    core::DirectoryNode* Parent = nullptr; // the directory laid out (the root for free space)
    core::Ticks LastModified = 0;          // File tiles only; 0 for every other kind
    std::string RawName;                   // File and Directory tiles: the name's bytes in the
                                           // tree (the handle for file operations); else empty

    bool HasLastModified() const { return Kind == TileKind::File; }

    bool operator==(const TreemapTile& other) const; // rectangles compared exactly
};

// Diagnostic text: TreemapTile { Bounds = ..., Depth = ..., ... }.
QDebug operator<<(QDebug debug, const TreemapTile& tile);

// The tiles of one layout, in drawing order (parents before their children), together with the
// laid-out root, whose shared pointer shares the ownership of the whole tree: the tiles' node
// pointers stay valid as long as the list lives. Immutable once made; share it by
// std::shared_ptr<const TreemapTileList>.
class TreemapTileList
{
public:
    TreemapTileList() = default;
    TreemapTileList(std::shared_ptr<core::DirectoryNode> root, std::vector<TreemapTile> tiles);

    const std::shared_ptr<core::DirectoryNode>& Root() const { return m_root; }
    const std::vector<TreemapTile>& Tiles() const { return m_tiles; }

    std::size_t size() const { return m_tiles.size(); }
    bool empty() const { return m_tiles.empty(); }
    const TreemapTile& operator[](std::size_t index) const { return m_tiles[index]; }
    std::vector<TreemapTile>::const_iterator begin() const { return m_tiles.begin(); }
    std::vector<TreemapTile>::const_iterator end() const { return m_tiles.end(); }

    // A shared pointer to a node of this list's tree (a tile's Node or Parent) that keeps the
    // tree alive on its own; null for null.
    std::shared_ptr<core::DirectoryNode> Share(core::DirectoryNode* node) const;

private:
    std::shared_ptr<core::DirectoryNode> m_root;
    std::vector<TreemapTile> m_tiles;
};

} // namespace harkel::ui
