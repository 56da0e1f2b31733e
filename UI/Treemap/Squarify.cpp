#include "UI/Treemap/Squarify.h"

#include "Core/Model/DirectoryNode.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace harkel::ui {

using core::DirectoryNode;
using core::FileEntry;
using core::FileView;

// One item of a directory to be laid out. The directory it belongs to is passed alongside.
// Sizes are summed as doubles for the areas (bytes past the largest value keep their share);
// the bytes shown stop at the largest value.
struct Squarify::Input
{
    std::int64_t SizeBytes = 0;
    double Weight = 0;                // the bytes the area stands for
    core::Ticks LastModified = 0;     // files
    DirectoryNode* Node = nullptr;    // subdirectories
    std::string Name;                 // a file's name bytes (a subdirectory's is its node's)
    std::int32_t AggregatedCount = 0; // > 0: stands for that many left-out items
    bool IsDirectory = false;
    bool IsFreeSpace = false;

    static Input File(const FileView& file)
    {
        Input item;
        item.SizeBytes = file.SizeBytes;
        item.Weight = static_cast<double>(file.SizeBytes);
        item.LastModified = file.LastModified;
        item.Name = file.Name;
        return item;
    }
    static Input Directory(DirectoryNode* node, std::int64_t bytes)
    {
        Input item;
        item.SizeBytes = bytes;
        item.Weight = static_cast<double>(bytes);
        item.Node = node;
        item.IsDirectory = true;
        return item;
    }
    static Input Aggregate(std::int64_t bytes, double weight, std::int32_t count)
    {
        Input item;
        item.SizeBytes = bytes;
        item.Weight = weight;
        item.AggregatedCount = count;
        return item;
    }
    static Input FreeSpace(std::int64_t bytes)
    {
        Input item;
        item.SizeBytes = bytes;
        item.Weight = static_cast<double>(bytes);
        item.IsFreeSpace = true;
        return item;
    }
};

// What stays the same throughout one layout: minimum side, header height, padding (world
// units), the visible world rectangle and the free bytes.
struct Squarify::Fixed
{
    double m = 0;
    double d = 0;
    double p = 0;
    QRectF visible;
    std::int64_t freeBytes = 0;
};

// A directory's items after pre-aggregation: the kept ones, largest first, and what was left out.
struct Squarify::Collected
{
    std::vector<Input> kept;
    std::int64_t leftOutBytes = 0;
    double leftOutWeight = 0;
    std::int32_t leftOutCount = 0;
};

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

QString DecodeName(const std::string& raw)
{
    return QFile::decodeName(
        QByteArray::fromRawData(raw.data(), static_cast<qsizetype>(raw.size())));
}

bool OverlapsStrictly(const QRectF& a, const QRectF& v)
{
    return v.x() + v.width() > a.x() && a.x() + a.width() > v.x() && v.y() + v.height() > a.y() &&
           a.y() + a.height() > v.y();
}

// Whether count equal slices of rect (along its longer side) would be thinner than m.
bool SliversTooThin(std::size_t count, const QRectF& rect, double m)
{
    const double n = static_cast<double>(count);
    if (rect.width() >= rect.height())
        return rect.width() / n < m || rect.height() < m;
    return rect.width() < m || rect.height() / n < m;
}

// a + b, stopping at the largest (or smallest) value instead of wrapping.
std::int64_t AddBytes(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    return sum;
}

struct FileSums
{
    double bytes = 0;
    std::size_t count = 0;

    void Add(const FileView& file)
    {
        bytes += static_cast<double>(file.SizeBytes);
        ++count;
    }
    bool operator==(const FileSums&) const = default;
};

} // namespace

TreemapTileList Squarify::Layout(std::shared_ptr<DirectoryNode> root, std::int64_t freeBytes,
                                 const QRectF& bounds, const QRectF& visible, double zoom,
                                 double innerPadding)
{
    const Fixed fixed{MinimumSide / zoom, HeaderHeight / zoom, innerPadding / zoom, visible,
                      freeBytes};
    const double openWidth = 2 * fixed.p + fixed.m;
    const double openHeight = fixed.d + fixed.p + fixed.m;

    std::vector<TreemapTile> tiles;
    LayoutChildren(*root, 0, tiles, fixed, bounds);

    // Depth first with an explicit stack (a deep tree at a high zoom opens thousands of levels):
    // each opened directory's tiles follow at once, before its next sibling is looked at, so a
    // tile always comes after the tile of the directory that holds it.
    struct Pending
    {
        std::size_t next;
        std::size_t end;
        std::int32_t depth;
    };
    std::vector<Pending> stack;
    if (!tiles.empty())
        stack.push_back({0, tiles.size(), 0});
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (top.next == top.end) {
            stack.pop_back();
            continue;
        }
        const std::size_t index = top.next++;
        const std::int32_t depth = top.depth + 1;
        const TreemapTile& tile = tiles[index];
        if (tile.Kind != TileKind::Directory || !tile.Node)
            continue;
        const QRectF& b = tile.Bounds;
        if (b.width() < openWidth || b.height() < openHeight)
            continue;
        const QRectF inner(b.x() + fixed.p, b.y() + fixed.d, b.width() - 2 * fixed.p,
                           b.height() - fixed.d - fixed.p);
        if (!OverlapsStrictly(inner, visible))
            continue;
        DirectoryNode* node = tile.Node; // tiles grows below
        const std::size_t begin = tiles.size();
        LayoutChildren(*node, depth, tiles, fixed, inner);
        if (tiles.size() > begin)
            stack.push_back({begin, tiles.size(), depth});
    }
    return TreemapTileList(std::move(root), std::move(tiles));
}

void Squarify::LayoutChildren(DirectoryNode& node, std::int32_t depth,
                              std::vector<TreemapTile>& tiles, const Fixed& fixed,
                              const QRectF& rect)
{
    const std::int64_t freeBytes = depth == 0 && fixed.freeBytes > 0 ? fixed.freeBytes : 0;
    const bool hasFreeSpace = freeBytes > 0;
    Collected collected = CollectChildren(node, freeBytes, rect, fixed.m);
    std::vector<Input>& kept = collected.kept;
    if (kept.empty() && collected.leftOutCount == 0 && !hasFreeSpace)
        return;

    // Not one item big enough (and no free space beside them): one aggregation tile stands for
    // them all.
    if (kept.empty() && collected.leftOutCount > 0 && !hasFreeSpace) {
        if (rect.width() >= fixed.m && rect.height() >= fixed.m) {
            TreemapTile tile;
            tile.Bounds = rect;
            tile.Depth = depth;
            tile.Kind = TileKind::Aggregation;
            tile.AggregatedItemCount = collected.leftOutCount;
            tile.SizeBytes = collected.leftOutBytes;
            tile.Parent = &node;
            tiles.push_back(std::move(tile));
        }
        return;
    }
    if (hasFreeSpace)
        kept.push_back(Input::FreeSpace(freeBytes));
    // The left-out items share one aggregate item, so every tile keeps the area of its bytes.
    std::optional<Input> aggregate;
    if (collected.leftOutCount > 0)
        aggregate = Input::Aggregate(collected.leftOutBytes, collected.leftOutWeight,
                                     collected.leftOutCount);

    // Lay out; while some tile comes out thinner than m, fold those items into the aggregate
    // and lay the rest out again on the same rectangle. Free space that thin is dropped; so is
    // the aggregate when it is too thin itself and nothing more was folded into it, after
    // which no aggregate is made again. Each round takes at least one item away, except the
    // one round that makes the aggregate from a single item, so the loop ends.
    bool aggregateDropped = false;
    std::vector<QRectF> rects;
    rects.reserve(kept.size() + 1);
    for (;;) {
        if (aggregate)
            InsertBySize(kept, std::move(*aggregate));
        aggregate.reset();
        if (kept.empty())
            return;
        rects.clear();
        SquarifyRows(kept, rect, rects);
        auto thin = [&](std::size_t i) {
            return rects[i].width() < fixed.m || rects[i].height() < fixed.m;
        };
        // Items no larger than a thin one go with it: they would mostly come out thin in the
        // next round, one round each.
        bool anyThin = false;
        bool hasAggregate = false;
        std::int64_t largestThin = -1;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const bool isThin = thin(i);
            anyThin |= isThin;
            hasAggregate |= kept[i].AggregatedCount > 0;
            if (isThin && kept[i].AggregatedCount == 0 && !kept[i].IsFreeSpace)
                largestThin = std::max(largestThin, kept[i].SizeBytes);
        }
        if (!anyThin)
            break;
        const std::int64_t foldUpTo = hasAggregate || !aggregateDropped ? largestThin : -1;

        std::int64_t foldedBytes = 0;
        double foldedWeight = 0;
        std::int32_t foldedCount = 0;
        bool aggregateThin = false;
        std::size_t staying = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (kept[i].AggregatedCount > 0) {
                aggregateThin = thin(i);
                aggregate = std::move(kept[i]);
                continue;
            }
            if (!kept[i].IsFreeSpace && kept[i].SizeBytes <= foldUpTo) {
                foldedBytes = AddBytes(foldedBytes, kept[i].SizeBytes);
                foldedWeight += kept[i].Weight;
                ++foldedCount;
                continue;
            }
            if (thin(i))
                continue;
            if (staying != i)
                kept[staying] = std::move(kept[i]);
            ++staying;
        }
        kept.resize(staying);
        if (foldedCount > 0 && (aggregate || !aggregateDropped)) {
            if (!aggregate)
                aggregate = Input::Aggregate(0, 0, 0);
            aggregate->SizeBytes = AddBytes(aggregate->SizeBytes, foldedBytes);
            aggregate->Weight += foldedWeight;
            aggregate->AggregatedCount += foldedCount;
        } else if (aggregate && aggregateThin) {
            // Too thin to draw even as one tile: its bytes go unshown.
            aggregate.reset();
            aggregateDropped = true;
        }
    }
    for (std::size_t i = 0; i < kept.size(); ++i)
        tiles.push_back(MakeTile(std::move(kept[i]), depth, rects[i], &node));
}

// Snapshot of one directory's items, pre-aggregated: an item whose area would be below m² is
// left out (summed and counted) unless the directory's bytes are 0, when all are kept. Since a
// kept item is as large as every left-out one, the kept set is exactly the items at or above the
// threshold, so only those are copied and sorted.
//
// The files are read in two passes under the node's lock: the first sums them (for the
// threshold), the second copies the kept ones. Should the files change in between (the second
// pass sees another sum), one full snapshot is taken instead, so the result is always that of
// one consistent read.
Squarify::Collected Squarify::CollectChildren(const DirectoryNode& node, std::int64_t freeBytes,
                                              const QRectF& rect, double m)
{
    Collected collected;
    const std::vector<DirectoryNode*> subdirectories = node.Subdirectories();
    std::vector<std::int64_t> subdirectoryBytes;
    subdirectoryBytes.reserve(subdirectories.size());
    double directoryTotal = 0;
    for (const DirectoryNode* child : subdirectories) {
        subdirectoryBytes.push_back(child->TotalBytes());
        directoryTotal += static_cast<double>(subdirectoryBytes.back());
    }

    FileSums first;
    node.VisitFiles([&](const FileView& file) { first.Add(file); });

    const double minArea = m * m;
    double total = 0;
    double areaPerByte = 0;
    // False when every item would be dropped: all of 0 bytes, laid out as equal slices too thin
    // to keep.
    auto prepare = [&](const FileSums& files) {
        total = static_cast<double>(freeBytes) + directoryTotal + files.bytes;
        areaPerByte = total == 0 ? 0 : rect.width() * rect.height() / total;
        const std::size_t count = subdirectories.size() + files.count;
        return !(total == 0 && freeBytes == 0 && count > 0 && SliversTooThin(count, rect, m));
    };
    auto keeps = [&](std::int64_t size) {
        return total == 0 || IsKept(size, areaPerByte, minArea);
    };
    auto take = [&](const FileView& file) {
        if (keeps(file.SizeBytes)) {
            collected.kept.push_back(Input::File(file));
        } else {
            collected.leftOutBytes = AddBytes(collected.leftOutBytes, file.SizeBytes);
            collected.leftOutWeight += static_cast<double>(file.SizeBytes);
            ++collected.leftOutCount;
        }
    };

    if (!prepare(first))
        return collected;
    FileSums second;
    node.VisitFiles([&](const FileView& file) {
        second.Add(file);
        take(file);
    });
    if (second != first) {
        collected = Collected{};
        const std::vector<FileEntry> files = node.Files();
        FileSums sums;
        for (const FileEntry& file : files)
            sums.Add(file);
        if (!prepare(sums))
            return collected;
        for (const FileEntry& file : files)
            take(file);
    }

    for (std::size_t i = 0; i < subdirectories.size(); ++i) {
        if (keeps(subdirectoryBytes[i])) {
            collected.kept.push_back(Input::Directory(subdirectories[i], subdirectoryBytes[i]));
        } else {
            collected.leftOutBytes = AddBytes(collected.leftOutBytes, subdirectoryBytes[i]);
            collected.leftOutWeight += static_cast<double>(subdirectoryBytes[i]);
            ++collected.leftOutCount;
        }
    }
    // Equal sizes may come in any order.
    std::sort(collected.kept.begin(), collected.kept.end(),
              [](const Input& a, const Input& b) { return a.SizeBytes > b.SizeBytes; });
    return collected;
}

// Puts the aggregate after the items at least as large, before the free space.
void Squarify::InsertBySize(std::vector<Input>& items, Input&& aggregate)
{
    const auto end = !items.empty() && items.back().IsFreeSpace ? items.end() - 1 : items.end();
    const auto at =
        std::upper_bound(items.begin(), end, aggregate.Weight,
                         [](double weight, const Input& item) { return weight > item.Weight; });
    items.insert(at, std::move(aggregate));
}

bool Squarify::IsKept(std::int64_t size, double areaPerByte, double minArea)
{
    return !(static_cast<double>(size) * areaPerByte < minArea);
}

// Appends one rectangle per item, in the items' order.
void Squarify::SquarifyRows(const std::vector<Input>& items, const QRectF& rect,
                            std::vector<QRectF>& rects)
{
    double sum = 0;
    for (const Input& item : items)
        sum += item.Weight;
    if (sum == 0) {
        EmitEqualSlivers(items.size(), rect, rects);
        return;
    }
    // Fixed for the whole call, not recomputed as the free rectangle shrinks.
    const double areaPerByte = rect.width() * rect.height() / sum;

    QRectF free = rect;
    std::size_t rowBegin = 0;
    std::size_t next = 0; // the row is items[rowBegin, next)
    double rowBytes = 0;
    double rowSmallest = 0;
    double rowLargest = 0;
    double rowWorst = Infinity;
    for (;;) {
        if (next == items.size()) {
            if (next > rowBegin)
                EmitRow(items, rowBegin, next, rowBytes, areaPerByte, free, rects);
            return;
        }
        const double size = items[next].Weight;
        const double candidateBytes = rowBytes + size;
        const double shortSide = std::min(free.width(), free.height());
        const bool rowEmpty = next == rowBegin;
        const double smallest = rowEmpty ? size : std::min(rowSmallest, size);
        const double largest = rowEmpty ? size : std::max(rowLargest, size);
        const double candidateWorst =
            WorstAspect(smallest, largest, candidateBytes, areaPerByte, shortSide);
        if (rowEmpty || candidateWorst <= rowWorst) {
            ++next;
            rowBytes = candidateBytes;
            rowSmallest = smallest;
            rowLargest = largest;
            rowWorst = candidateWorst;
        } else {
            free = EmitRow(items, rowBegin, next, rowBytes, areaPerByte, free, rects);
            rowBegin = next;
            rowBytes = 0;
            rowWorst = Infinity;
        }
    }
}

// The row's worst aspect ratio. Every item's aspect falls as its length nears the row's
// thickness, and the length grows with the size, so the worst is the smallest or the largest
// item's: only those two are looked at.
double Squarify::WorstAspect(double smallest, double largest, double rowBytes, double areaPerByte,
                             double shortSide)
{
    if (rowBytes == 0)
        return Infinity;
    const double thickness = rowBytes * areaPerByte / shortSide;
    double worst = 0;
    for (const double size : {smallest, largest}) {
        const double length = size * areaPerByte / thickness;
        if (length <= 0 || thickness <= 0)
            return Infinity;
        worst = std::max(worst, std::max(thickness / length, length / thickness));
    }
    return worst;
}

// A column at the left edge when the free rectangle is at least as wide as high, else a band
// along the top. Gives the free rectangle that remains.
QRectF Squarify::EmitRow(const std::vector<Input>& items, std::size_t begin, std::size_t end,
                         double rowBytes, double areaPerByte, const QRectF& free,
                         std::vector<QRectF>& rects)
{
    const double x = free.x();
    const double y = free.y();
    const double w = free.width();
    const double h = free.height();
    const bool vertical = w >= h;
    const double shortSide = vertical ? h : w;
    const double thickness = shortSide == 0 ? 0 : rowBytes * areaPerByte / shortSide;
    double offset = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const double length = thickness == 0 ? 0 : items[i].Weight * areaPerByte / thickness;
        if (vertical)
            rects.emplace_back(x, y + offset, thickness, length);
        else
            rects.emplace_back(x + offset, y, length, thickness);
        offset += length;
    }
    if (vertical)
        return QRectF(x + thickness, y, std::max(w - thickness, 0.0), h);
    return QRectF(x, y + thickness, w, std::max(h - thickness, 0.0));
}

// Items of 0 bytes all: equal slices along the longer side.
void Squarify::EmitEqualSlivers(std::size_t count, const QRectF& rect, std::vector<QRectF>& rects)
{
    const double n = static_cast<double>(count);
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    for (std::size_t i = 0; i < count; ++i) {
        const double at = static_cast<double>(i);
        if (w >= h)
            rects.emplace_back(x + at * w / n, y, w / n, h);
        else
            rects.emplace_back(x, y + at * h / n, w, h / n);
    }
}

TreemapTile Squarify::MakeTile(Input&& item, std::int32_t depth, const QRectF& rect,
                               DirectoryNode* parent)
{
    TreemapTile tile;
    tile.Bounds = rect;
    tile.Depth = depth;
    tile.AggregatedItemCount = item.AggregatedCount;
    tile.SizeBytes = item.SizeBytes;
    tile.Parent = parent;
    if (item.AggregatedCount > 0) {
        tile.Kind = TileKind::Aggregation;
    } else if (item.IsFreeSpace) {
        tile.Kind = TileKind::FreeSpace;
        tile.Name = QString::fromLatin1(FreeSpaceName);
    } else if (item.IsDirectory) {
        tile.Kind = TileKind::Directory;
        tile.Node = item.Node;
        tile.RawName = item.Node->Name();
        tile.Name = DecodeName(tile.RawName);
    } else {
        tile.Kind = TileKind::File;
        tile.LastModified = item.LastModified;
        tile.RawName = std::move(item.Name);
        tile.Name = DecodeName(tile.RawName);
    }
    return tile;
}

} // namespace harkel::ui
