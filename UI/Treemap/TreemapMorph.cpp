/*
 * Follows tiles from one layout to the next by identity and blends their rectangles. BuildRectMap
 * records where a layout's tiles stood, and FromRect looks up a target tile there through the same
 * IdentityOf that made the keys. RetargetTo freezes a running morph at its current progress and
 * uses that as the start of a new one.
 */
#include "UI/Treemap/TreemapMorph.h"

#include <QHash>
#include <algorithm>
#include <functional>

namespace harkel::ui {

namespace {

const QString AggregateName = QStringLiteral("<aggregate>");

} // namespace

std::size_t TileIdentityHash::operator()(const TileIdentity& identity) const noexcept
{
    // The factor 31 makes one pointer count differently as Node and as Parent, as with a
    // directory's own tile and the tiles inside it.
    std::size_t seed = std::hash<const void*>()(identity.Node);
    seed = seed * 31 + std::hash<const void*>()(identity.Parent);
    return seed ^ static_cast<std::size_t>(qHash(identity.Name));
}

const QRectF* TileRectMap::Find(const TileIdentity& identity) const
{
    const auto found = Rects.find(identity);
    return found == Rects.end() ? nullptr : &found->second;
}

TreemapMorph::TreemapMorph(TileRectMap fromRects, std::shared_ptr<const TreemapTileList> targets)
    : m_fromRects(std::move(fromRects)), m_targets(std::move(targets))
{}

const QRectF* TreemapMorph::FromRect(const TreemapTile& tile) const
{
    return m_fromRects.Find(IdentityOf(tile));
}

TreemapMorph TreemapMorph::RetargetTo(std::shared_ptr<const TreemapTileList> targets,
                                      double eased) const
{
    TileRectMap now;
    if (m_targets) {
        // The keys below come from the old targets, so their tree must be held, not the one behind
        // m_fromRects. Without old targets the map stays empty and every new tile fades in.
        now.Tree = m_targets->Root();
        now.Rects.reserve(m_targets->size());
        for (const TreemapTile& tile : *m_targets) {
            TileIdentity identity = IdentityOf(tile);
            const QRectF* from = m_fromRects.Find(identity);
            now.Rects.insert_or_assign(std::move(identity),
                                       from ? Lerp(*from, tile.Bounds, eased) : tile.Bounds);
        }
    }
    return TreemapMorph(std::move(now), std::move(targets));
}

TileIdentity TreemapMorph::IdentityOf(const TreemapTile& tile)
{
    TileIdentity identity;
    // A directory tile without a node falls through to the parent and name pair.
    if (tile.Kind == TileKind::Directory && tile.Node) {
        identity.Node = tile.Node;
    } else {
        identity.Parent = tile.Parent;
        identity.Name = tile.Kind == TileKind::Aggregation ? AggregateName : tile.Name;
    }
    return identity;
}

TileRectMap TreemapMorph::BuildRectMap(const TreemapTileList& tiles)
{
    TileRectMap map;
    map.Tree = tiles.Root();
    map.Rects.reserve(tiles.size());
    for (const TreemapTile& tile : tiles)
        map.Rects.insert_or_assign(IdentityOf(tile), tile.Bounds);
    return map;
}

double TreemapMorph::Ease(double t)
{
    const double clamped = std::clamp(t, 0.0, 1.0);
    const double rest = 1 - clamped;
    // Halfway in time, t = 0.5, gives 1 - 0.125 = 0.875 of the way.
    return 1 - rest * rest * rest;
}

QRectF TreemapMorph::Lerp(const QRectF& a, const QRectF& b, double t)
{
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
                  a.width() + (b.width() - a.width()) * t,
                  a.height() + (b.height() - a.height()) * t);
}

} // namespace harkel::ui
