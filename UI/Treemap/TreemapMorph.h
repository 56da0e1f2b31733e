#pragma once

#include "UI/Treemap/TreemapTile.h"

#include <QRectF>
#include <QString>
#include <cstddef>
#include <memory>
#include <unordered_map>

namespace harkel::core {
class DirectoryNode;
}

namespace harkel::ui {

// Which old tile a new tile continues across layouts: a directory tile with a node is its node
// (Node set); any other tile is the pair of its parent directory and its name, "<aggregate>"
// for an aggregation tile (Node null). Pairs and nodes never equal each other. The pointers
// are only compared, never followed.
struct TileIdentity
{
    const core::DirectoryNode* Node = nullptr;
    const core::DirectoryNode* Parent = nullptr;
    QString Name;

    bool operator==(const TileIdentity&) const = default;
};

struct TileIdentityHash
{
    std::size_t operator()(const TileIdentity& identity) const noexcept;
};

// Where each tile of one layout stood, by identity. It shares the ownership of that layout's
// tree, so no node address among its keys can be taken by another node while it lives.
struct TileRectMap
{
    std::unordered_map<TileIdentity, QRectF, TileIdentityHash> Rects;
    std::shared_ptr<const void> Tree;

    // Null when the identity has no rectangle.
    const QRectF* Find(const TileIdentity& identity) const;
};

// One animated transition from an old set of tiles to a new one: each target tile that
// continues an old one moves from the old rectangle to its own; the others fade in where they
// will stay; old tiles without a successor are gone.
//
// Immutable; UI thread (plain values, so any thread may build one).
class TreemapMorph
{
public:
    TreemapMorph(TileRectMap fromRects, std::shared_ptr<const TreemapTileList> targets);

    const TileRectMap& FromRects() const { return m_fromRects; }
    // The new layout: the very list the control has installed as its tiles.
    const std::shared_ptr<const TreemapTileList>& Targets() const { return m_targets; }

    // Where a tile of the targets starts from; null when it fades in instead.
    const QRectF* FromRect(const TreemapTile& tile) const;

    // A new morph from where this one's tiles stand at eased progress `eased` to the new
    // targets. Tiles that were fading in count as fully there; old tiles no longer among this
    // morph's targets are forgotten.
    TreemapMorph RetargetTo(std::shared_ptr<const TreemapTileList> targets, double eased) const;

    static TileIdentity IdentityOf(const TreemapTile& tile);

    // Each tile's identity to its Bounds; a later tile with the same identity wins.
    static TileRectMap BuildRectMap(const TreemapTileList& tiles);

    // 1 - (1 - t)^3 for t clamped into [0, 1]: fast at first, slowing to a stop.
    static double Ease(double t);

    static QRectF Lerp(const QRectF& a, const QRectF& b, double t);

private:
    TileRectMap m_fromRects;
    std::shared_ptr<const TreemapTileList> m_targets;
};

} // namespace harkel::ui
