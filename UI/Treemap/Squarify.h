#pragma once

#include "UI/Treemap/TreemapTile.h"

#include <QRectF>
#include <cstdint>
#include <memory>
#include <vector>

namespace harkel::core {
class DirectoryNode;
struct FileEntry;
} // namespace harkel::core

namespace harkel::ui {

// Lays a directory's subtree out as a squarified treemap: each directory's items, largest first,
// are packed into rows along the shorter side of the free rectangle, a row growing while that
// does not make its most elongated tile more elongated. Directory tiles hold their children
// below a header band; items too small to see are left out and one aggregation tile, placed by
// its size among the rest, stands for them, so every tile's area stays in proportion to its
// bytes; the free space of the drive, if given, is the root's last tile.
//
// Thread-safe and stateless: runs on a pool thread while scan workers write the tree. It reads
// the tree only through locked snapshots (subdirectories, VisitFiles) and atomic totals, reads
// each directory's items once and divides every rectangle by the bytes it read itself, so
// children always fill their parent exactly. It never reads the root's own totals.
//
// Cost: every tile is at least MinimumSide screen pixels on each side, so a directory yields at
// most its area / m² tiles however many items it has. Items below that are only summed and
// counted, never copied or sorted; only directories whose inner rectangle can hold a tile and
// lies in view are opened.
class Squarify
{
public:
    static constexpr double MinimumSide = 28;  // screen pixels
    static constexpr double HeaderHeight = 36; // screen pixels; the band a folder's label fills
    static constexpr const char* FreeSpaceName = "Free space";

    // Tiles for root's subtree filling bounds (world units; the control's own area), parents
    // before their children. freeBytes > 0 adds the free-space tile; visible is the world
    // rectangle on screen; zoom >= 1; innerPadding in screen pixels. bounds must be at least
    // 1 x 1 and root non-null.
    static TreemapTileList Layout(std::shared_ptr<core::DirectoryNode> root, std::int64_t freeBytes,
                                  const QRectF& bounds, const QRectF& visible, double zoom,
                                  double innerPadding);

private:
    struct Input;
    struct Fixed;
    struct Collected;

    static void LayoutChildren(core::DirectoryNode& node, std::int32_t depth,
                               std::vector<TreemapTile>& tiles, const Fixed& fixed,
                               const QRectF& rect);
    static Collected CollectChildren(const core::DirectoryNode& node, std::int64_t freeBytes,
                                     const QRectF& rect, double m);
    static void InsertBySize(std::vector<Input>& items, Input&& aggregate);
    static bool IsKept(std::int64_t size, double areaPerByte, double minArea);
    static void SquarifyRows(const std::vector<Input>& items, const QRectF& rect,
                             std::vector<QRectF>& rects);
    static double WorstAspect(double smallest, double largest, double rowBytes, double areaPerByte,
                              double shortSide);
    static QRectF EmitRow(const std::vector<Input>& items, std::size_t begin, std::size_t end,
                          double rowBytes, double areaPerByte, const QRectF& free,
                          std::vector<QRectF>& rects);
    static void EmitEqualSlivers(std::size_t count, const QRectF& rect, std::vector<QRectF>& rects);
    static TreemapTile MakeTile(Input&& item, std::int32_t depth, const QRectF& rect,
                                core::DirectoryNode* parent);
};

} // namespace harkel::ui
