/*
 * Checks the treemap layout, which divides a rectangle among the children of a directory in
 * proportion to their bytes and then does the same inside directories with enough room. Small
 * cases compare with rectangles and sizes worked out by hand. Random trees are laid out twice, by
 * Squarify::Layout and by ReferenceLayout, a slow step-by-step model in this code, and the two
 * tile lists must agree in content and order. Further tests cover extreme sizes, the lifetime of
 * the nodes that tiles point to, and a layout that runs while another thread adds to the tree.
 */
#include "UI/Treemap/Squarify.h"

#include "Core/Model/DirectoryNode.h"
#include "Support/NodeTree.h"
#include "UI/Treemap/TreemapViewport.h"

#include <QDebug>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace harkel::ui {

// Stands outside the unnamed namespace because GoogleTest finds it through the namespace of its
// argument type. Inside, that lookup would miss it and a failed comparison would print raw bytes.
void PrintTo(const TreemapTile& tile, std::ostream* os)
{
    QString text;
    QDebug(&text) << tile;
    *os << text.toStdString();
}

namespace {

using core::DirectoryNode;
using core::FileEntry;

std::shared_ptr<DirectoryNode> MakeScanRoot()
{
    return std::make_shared<DirectoryNode>("/scan", nullptr);
}

using test::AddFile;

DirectoryNode& AddDir(DirectoryNode& dir, std::string name)
{
    return *dir.GetOrAddSubdirectory(std::move(name));
}

// Calls the layout with defaults for what most tests leave alone. Without a visible rectangle the
// whole area counts as visible, so no directory stays closed for lying out of view. The parameters
// come in another order than those of Squarify::Layout.
TreemapTileList Lay(const std::shared_ptr<DirectoryNode>& root, QRectF rect,
                    std::int64_t freeBytes = 0, double zoom = 1, double padding = 4,
                    std::optional<QRectF> visible = std::nullopt)
{
    return Squarify::Layout(root, freeBytes, rect, visible.value_or(rect), zoom, padding);
}

void ExpectRect(const QRectF& actual, double x, double y, double w, double h)
{
    EXPECT_DOUBLE_EQ(actual.x(), x);
    EXPECT_DOUBLE_EQ(actual.y(), y);
    EXPECT_DOUBLE_EQ(actual.width(), w);
    EXPECT_DOUBLE_EQ(actual.height(), h);
}

// Reduces the tiles to their bytes, in layout order, so one comparison checks both which items
// were kept and how they were ordered.
std::vector<std::int64_t> Sizes(const TreemapTileList& tiles)
{
    std::vector<std::int64_t> sizes;
    for (const TreemapTile& tile : tiles)
        sizes.push_back(tile.SizeBytes);
    return sizes;
}

// ---------------------------------------------------------------------------------------------
// The layout exactly as described step by step: every item collected and sorted, the
// pre-aggregation walk from the smallest item, the worst aspect over every item of a row,
// recursion. The optimised layout must give the very same tiles.
class ReferenceLayout
{
public:
    // The limits are given in screen units and divided by the zoom to get the units of the layout.
    // At zoom 2 the smallest side m_m is 14, the strip m_d above a directory's contents is 18 and
    // a padding of 4 becomes 2, so zooming in reveals smaller items.
    ReferenceLayout(std::int64_t freeBytes, const QRectF& visible, double zoom, double padding)
        : m_m(28 / zoom), m_d(36 / zoom), m_p(padding / zoom), m_visible(visible), m_free(freeBytes)
    {}

    // Moves the collected tiles out, so an instance is meant for a single run.
    std::vector<TreemapTile> Run(DirectoryNode& root, const QRectF& rect)
    {
        LayoutChildren(root, 0, rect);
        return std::move(m_out);
    }

private:
    // One candidate for a tile. At most one of three marks is set: isDirectory, together with
    // node; isFree; or a positive aggregated, the number of items merged into it. With none of
    // them it is a file.
    struct Item
    {
        std::string name;
        std::int64_t size = 0;
        bool isDirectory = false;
        DirectoryNode* node = nullptr;
        core::Ticks modified = 0;
        bool isFree = false;
        std::int32_t aggregated = 0;
    };

    static std::vector<Item> Collect(DirectoryNode& node)
    {
        std::vector<Item> items;
        for (DirectoryNode* child : node.Subdirectories())
            items.push_back({child->Name(), child->TotalBytes(), true, child, 0, false, 0});
        for (const FileEntry& file : node.Files())
            items.push_back(
                {file.Name, file.SizeBytes, false, nullptr, file.LastModified, false, 0});
        // Largest first, which both the walk below and the rows rely on. The stable sort leaves
        // equal sizes in the order collected, directories before files.
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.size > b.size; });
        return items;
    }

    void LayoutChildren(DirectoryNode& node, std::int32_t depth, const QRectF& rect)
    {
        std::vector<Item> items = Collect(node);
        // Free space belongs to the root only. The flag is cleared further down if its tile turns
        // out too thin.
        bool hasFree = depth == 0 && m_free > 0;
        if (items.empty() && !hasFree)
            return;
        const std::int64_t free = hasFree ? m_free : 0;
        std::int64_t total = free;
        for (const Item& item : items)
            total += item.size;
        // With a total of zero everything is kept, as there is no area per byte to judge the items
        // by; they go on to be cut into equal slices.
        std::vector<Item> kept = items;
        std::int64_t leftBytes = 0;
        std::int32_t leftCount = 0;
        if (total != 0) {
            // Walk from the smallest: left out until the first item big enough.
            const double a = rect.width() * rect.height() / static_cast<double>(total);
            // The items are sorted, so the walk can stop at the first one that is big enough:
            // everything before it is at least as large. In 100 x 100 with 10,000 bytes a byte is
            // one unit of area, and items below 28 * 28 = 784 bytes are left out.
            std::size_t keptCount = items.size();
            while (keptCount > 0 &&
                   static_cast<double>(items[keptCount - 1].size) * a < m_m * m_m) {
                leftBytes += items[keptCount - 1].size;
                ++leftCount;
                --keptCount;
            }
            kept.resize(keptCount);
        }
        // Nothing is worth a tile of its own, so one aggregation tile takes the whole rectangle,
        // provided the rectangle has the minimum sides. With free space present this shortcut does
        // not apply, as the two have to share the area.
        if (kept.empty() && leftCount > 0 && !hasFree) {
            if (rect.width() >= m_m && rect.height() >= m_m) {
                TreemapTile tile;
                tile.Bounds = rect;
                tile.Depth = depth;
                tile.Kind = TileKind::Aggregation;
                tile.SizeBytes = leftBytes;
                tile.AggregatedItemCount = leftCount;
                tile.Parent = &node;
                m_out.push_back(tile);
            }
            return;
        }
        // The items left out and those too thin to keep share one aggregate, placed after the
        // items at least as large; the free space comes last.
        std::optional<Item> aggregate;
        if (leftCount > 0)
            aggregate = Item{"", leftBytes, false, nullptr, 0, false, leftCount};
        bool aggregateDropped = false;
        const std::size_t start = m_out.size();
        std::vector<Item> list;
        // Lays out, looks for thin tiles, changes the list and starts again until none is thin. It
        // comes to an end because each repeat has folded or dropped an item, given up the
        // aggregate or removed the free space.
        for (;;) {
            list.clear();
            bool placed = !aggregate;
            for (const Item& item : kept) {
                if (!placed && item.size < aggregate->size) {
                    list.push_back(*aggregate);
                    placed = true;
                }
                list.push_back(item);
            }
            if (!placed)
                list.push_back(*aggregate);
            if (hasFree)
                list.push_back({"", free, false, nullptr, 0, true, 0});
            // Discards the tiles of the previous attempt but keeps those before start, which
            // belong to directories laid out earlier. It comes before the return, so a directory
            // whose items were all dropped leaves no tiles behind.
            m_out.resize(start);
            if (list.empty())
                return;
            // Adds exactly one tile per item, in the order of the list. The loops below depend on
            // that when they pair m_out[start + i] with list[i].
            SquarifyRows(list, depth, node, rect);
            // Every item no larger than a thin one joins the aggregate, if there can be one.
            std::vector<bool> thin;
            std::int64_t largestThin = -1;
            bool hasAggregate = false;
            for (std::size_t i = 0; i < list.size(); ++i) {
                const QRectF& b = m_out[start + i].Bounds;
                thin.push_back(b.width() < m_m || b.height() < m_m);
                hasAggregate |= list[i].aggregated > 0;
                if (thin[i] && list[i].aggregated == 0 && !list[i].isFree)
                    largestThin = std::max(largestThin, list[i].size);
            }
            // Once an aggregate was given up as too thin, no new one is started, and thin items
            // are simply dropped. The value -1 matches no item, not even one of zero bytes. Take
            // 9216 and 784 bytes in 100 x 100: the small item is 7.84 wide and is folded, its
            // aggregate is just as thin and is given up, and the large item then gets everything.
            const std::int64_t foldUpTo = hasAggregate || !aggregateDropped ? largestThin : -1;
            std::vector<Item> staying;
            std::int64_t foldedBytes = 0;
            std::int32_t foldedCount = 0;
            bool aggregateThin = false;
            bool anyThin = false;
            for (std::size_t i = 0; i < list.size(); ++i) {
                anyThin |= thin[i];
                if (list[i].aggregated > 0) {
                    aggregateThin = thin[i];
                } else if (list[i].isFree) {
                    // Free space that came out thin is removed for good, and its area goes to the
                    // remaining items in the next pass.
                    hasFree = hasFree && !thin[i];
                } else if (list[i].size <= foldUpTo) {
                    foldedBytes += list[i].size;
                    ++foldedCount;
                } else if (!thin[i]) {
                    staying.push_back(list[i]);
                }
            }
            if (!anyThin)
                break;
            kept = staying;
            // Folding comes before giving up: an aggregate that is thin now may be wide enough
            // with the items it has just gained, so it is dropped only in a pass that folded
            // nothing.
            if (foldedCount > 0 && (aggregate || !aggregateDropped)) {
                if (!aggregate)
                    aggregate = Item{"", 0, false, nullptr, 0, false, 0};
                aggregate->size += foldedBytes;
                aggregate->aggregated += foldedCount;
            } else if (aggregate && aggregateThin) {
                aggregate.reset();
                aggregateDropped = true;
            }
        }
        // Fixed before the recursion, which appends the tiles of subdirectories behind it. The
        // loop thus visits this directory's own tiles alone, and these stay together ahead of
        // everything nested in them.
        const std::size_t end = m_out.size();
        for (std::size_t i = start; i < end; ++i) {
            // A copy, not a reference: the recursion appends to m_out and may move its elements,
            // while b below still refers to this tile.
            const TreemapTile tile = m_out[i];
            if (tile.Kind != TileKind::Directory || !tile.Node)
                continue;
            const QRectF& b = tile.Bounds;
            // The limits make sure that the inner rectangle, after taking off the padding and the
            // strip at the top, still has room for one tile of the smallest size.
            if (b.width() >= 2 * m_p + m_m && b.height() >= m_d + m_p + m_m) {
                const QRectF inner(b.x() + m_p, b.y() + m_d, b.width() - 2 * m_p,
                                   b.height() - m_d - m_p);
                // The comparisons are strict, so a view that merely touches the inner rectangle
                // does not open the directory. Its own tile is already in the list either way.
                const QRectF& v = m_visible;
                if (v.x() + v.width() > inner.x() && inner.x() + inner.width() > v.x() &&
                    v.y() + v.height() > inner.y() && inner.y() + inner.height() > v.y())
                    LayoutChildren(*tile.Node, depth + 1, inner);
            }
        }
    }

    // Fills the rectangle row by row. Each row lies along the shorter side of what is still free,
    // takes items as long as its worst aspect ratio does not get worse, and then reduces the free
    // rectangle by its thickness.
    void SquarifyRows(const std::vector<Item>& items, std::int32_t depth, DirectoryNode& parent,
                      const QRectF& rect)
    {
        std::int64_t sum = 0;
        for (const Item& item : items)
            sum += item.size;
        // Without any bytes an area per byte would mean dividing by zero, so the items share the
        // longer side equally. Three of them in 100 x 40 are each a third of 100 wide and 40 high.
        if (sum == 0) {
            const double n = static_cast<double>(items.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                const double at = static_cast<double>(i);
                const double w = rect.width();
                const double h = rect.height();
                m_out.push_back(MakeTile(items[i], depth, parent,
                                         w >= h
                                             ? QRectF(rect.x() + at * w / n, rect.y(), w / n, h)
                                             : QRectF(rect.x(), rect.y() + at * h / n, w, h / n)));
            }
            return;
        }
        const double a = rect.width() * rect.height() / static_cast<double>(sum);
        QRectF free = rect;
        std::vector<Item> row;
        std::int64_t rowBytes = 0;
        std::size_t next = 0;
        for (;;) {
            // The last row has no following item to close it, so it is placed here.
            if (next == items.size()) {
                if (!row.empty())
                    EmitRow(row, rowBytes, depth, parent, a, free);
                return;
            }
            std::vector<Item> candidate = row;
            candidate.push_back(items[next]);
            const std::int64_t candidateBytes = rowBytes + items[next].size;
            // Taken from the remaining rectangle in every round, as the shorter side can change
            // from width to height after a row was placed.
            const double s = std::min(free.width(), free.height());
            // An empty row accepts any item, so progress is certain, and a tie counts as
            // acceptable. In 600 x 400 with 24 bytes, a byte is 10,000 units: a row of 6 has a
            // worst ratio of 2.67, a row of 6 and 6 has 1.5, and adding a 4 would give 4, so the
            // row closes after two items. The rejected item is not skipped but tried again in the
            // next row.
            if (row.empty() ||
                Worst(candidate, candidateBytes, a, s) <= Worst(row, rowBytes, a, s)) {
                ++next;
                row = candidate;
                rowBytes = candidateBytes;
            } else {
                free = EmitRow(row, rowBytes, depth, parent, a, free);
                row.clear();
                rowBytes = 0;
            }
        }
    }

    // The worst aspect ratio in a row laid along a side of length s. The row's area divided by s
    // is its thickness t, and each item's area divided by t is its length l; the larger of t / l
    // and l / t is 1 for a square. An empty row, one without bytes or one holding an empty item
    // counts as infinitely bad.
    static double Worst(const std::vector<Item>& row, std::int64_t rowBytes, double a, double s)
    {
        const double inf = std::numeric_limits<double>::infinity();
        if (row.empty() || rowBytes == 0)
            return inf;
        const double t = static_cast<double>(rowBytes) * a / s;
        double worst = 0;
        for (const Item& item : row) {
            const double l = static_cast<double>(item.size) * a / t;
            if (l <= 0 || t <= 0)
                return inf;
            worst = std::max(worst, std::max(t / l, l / t));
        }
        return worst;
    }

    // Places a finished row and returns the rectangle left beside it. In a wide rectangle the row
    // is a column at the left edge with its tiles stacked; in a high one it is a strip along the
    // top with its tiles side by side.
    QRectF EmitRow(const std::vector<Item>& row, std::int64_t rowBytes, std::int32_t depth,
                   DirectoryNode& parent, double a, const QRectF& free)
    {
        const bool vertical = free.width() >= free.height();
        const double s = vertical ? free.height() : free.width();
        // The checks for zero here and below keep an empty rectangle or a row without bytes from
        // dividing by zero; the tiles then come out with no extent.
        const double t = s == 0 ? 0 : static_cast<double>(rowBytes) * a / s;
        double offset = 0;
        for (const Item& item : row) {
            const double l = t == 0 ? 0 : static_cast<double>(item.size) * a / t;
            m_out.push_back(MakeTile(item, depth, parent,
                                     vertical ? QRectF(free.x(), free.y() + offset, t, l)
                                              : QRectF(free.x() + offset, free.y(), l, t)));
            offset += l;
        }
        // The thickness of the last row can exceed the remaining side by a rounding error, and the
        // maximum keeps that from becoming a negative width or height.
        return vertical
                   ? QRectF(free.x() + t, free.y(), std::max(free.width() - t, 0.0), free.height())
                   : QRectF(free.x(), free.y() + t, free.width(), std::max(free.height() - t, 0.0));
    }

    // The marks for aggregate and free space are tested first, as such items have no node, no raw
    // name and no date to copy. An aggregate is left without a name, while free space gets a fixed
    // one.
    static TreemapTile MakeTile(const Item& item, std::int32_t depth, DirectoryNode& parent,
                                const QRectF& rect)
    {
        TreemapTile tile;
        tile.Bounds = rect;
        tile.Depth = depth;
        tile.SizeBytes = item.size;
        tile.Parent = &parent;
        tile.AggregatedItemCount = item.aggregated;
        if (item.aggregated > 0) {
            tile.Kind = TileKind::Aggregation;
        } else if (item.isFree) {
            tile.Kind = TileKind::FreeSpace;
            tile.Name = "Free space";
        } else {
            tile.Kind = item.isDirectory ? TileKind::Directory : TileKind::File;
            tile.Node = item.node;
            tile.RawName = item.name;
            tile.Name = QFile::decodeName(QByteArray::fromStdString(item.name));
            tile.LastModified = item.modified;
        }
        return tile;
    }

    double m_m;
    double m_d;
    double m_p;
    QRectF m_visible;
    std::int64_t m_free;
    std::vector<TreemapTile> m_out;
};

// A random tree with heavy-tailed sizes, distinct within each directory (so the order of the
// items is defined), zero-byte files beside others, and directories full of tiny files.
class RandomTree
{
public:
    // The tree follows from the seed alone, so a failing seed can be run again.
    explicit RandomTree(unsigned seed) : m_random(seed) {}

    std::shared_ptr<DirectoryNode> Build()
    {
        auto root = MakeScanRoot();
        Fill(*root, 0);
        return root;
    }

private:
    // Adds subdirectories first and then files, down to a depth of 4. Every directory gets at
    // least one file with bytes in it. The subdirectories are complete by the time the sizes are
    // compared at the end, so their totals no longer change.
    void Fill(DirectoryNode& dir, int depth)
    {
        // Roughly one directory in five below the root holds 60 small files and no subdirectories,
        // which gives the layout something to aggregate.
        const bool manyTiny = depth > 0 && m_random() % 5 == 0;
        const int directories = manyTiny || depth == 4 ? 0
                                : depth == 0           ? 3 + static_cast<int>(m_random() % 4)
                                                       : static_cast<int>(m_random() % 5);
        for (int i = 0; i < directories; ++i)
            Fill(AddDir(dir, "d" + std::to_string(depth) + "_" + std::to_string(i)), depth + 1);
        const int files = manyTiny ? 60 : 1 + static_cast<int>(m_random() % 15);
        std::uniform_real_distribution<double> exponent(0, manyTiny ? 2 : 10);
        for (int i = 0; i < files; ++i) {
            // The exponent spreads the sizes over 1 to about 22,000 blocks of 8192 bytes, or 1 to
            // 7 for the tiny files. Adding the running counter keeps two files from having equal
            // sizes as long as their counters are less than 8192 apart.
            const auto size = static_cast<std::int64_t>(std::exp(exponent(m_random))) * 8192 +
                              static_cast<std::int64_t>(++m_unique);
            AddFile(dir, "file-with-a-long-name-" + std::to_string(m_unique), size,
                    static_cast<core::Ticks>(m_unique) * 1000);
        }
        if (m_random() % 3 == 0)
            AddFile(dir, "empty" + std::to_string(++m_unique), 0);
        // Totals of subdirectories can still collide with each other or with a file, hence this
        // check. Files of zero bytes are left out of it, since they are equal by nature and get no
        // tile beside items with bytes.
        std::set<std::int64_t> sizes;
        std::size_t nonZero = 0;
        for (DirectoryNode* child : dir.Subdirectories()) {
            sizes.insert(child->TotalBytes());
            ++nonZero;
        }
        dir.VisitFiles([&](const core::FileView& file) {
            if (file.SizeBytes > 0) {
                sizes.insert(file.SizeBytes);
                ++nonZero;
            }
        });
        ASSERT_EQ(sizes.size(), nonZero)
            << "pick another seed: sizes collide in " << dir.FullPath();
    }

    std::mt19937 m_random;
    int m_unique = 0;
};

TEST(SquarifyTest, WorkedExampleOfSevenFiles)
{
    auto root = MakeScanRoot();
    // The bytes add up to 24 in 600 x 400, so each stands for 10,000 units of area. The two sixes
    // form a column 300 wide. The 4 and the 3 then share a strip 700 / 3 high, and below it 2, 2
    // and 1 come out as tiles 120, 120 and 60 wide.
    const std::int64_t sizes[] = {2, 6, 1, 3, 6, 2, 4}; // listing order does not matter
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        AddFile(*root, "f" + std::to_string(i), sizes[i], 1000 + static_cast<core::Ticks>(i));

    const TreemapTileList tiles = Lay(root, QRectF(0, 0, 600, 400));

    ASSERT_EQ(Sizes(tiles), (std::vector<std::int64_t>{6, 6, 4, 3, 2, 2, 1}));
    ExpectRect(tiles[0].Bounds, 0, 0, 300, 200);
    ExpectRect(tiles[1].Bounds, 0, 200, 300, 200);
    ExpectRect(tiles[2].Bounds, 300, 0, 1200.0 / 7, 700.0 / 3);
    ExpectRect(tiles[3].Bounds, 300 + 1200.0 / 7, 0, 900.0 / 7, 700.0 / 3);
    ExpectRect(tiles[4].Bounds, 300, 700.0 / 3, 120, 500.0 / 3);
    ExpectRect(tiles[5].Bounds, 420, 700.0 / 3, 120, 500.0 / 3);
    ExpectRect(tiles[6].Bounds, 540, 700.0 / 3, 60, 500.0 / 3);
    for (const TreemapTile& tile : tiles) {
        EXPECT_EQ(tile.Kind, TileKind::File);
        EXPECT_EQ(tile.Depth, 0);
        EXPECT_EQ(tile.Parent, root.get());
        EXPECT_EQ(tile.Node, nullptr);
        EXPECT_EQ(tile.AggregatedItemCount, 0);
        // The number in the name leads back to the input, which shows that size and date still
        // belong to the same file after sorting.
        const std::size_t index = static_cast<std::size_t>(tile.Name.mid(1).toInt());
        EXPECT_EQ(tile.SizeBytes, sizes[index]);
        EXPECT_EQ(tile.RawName, tile.Name.toStdString());
        EXPECT_EQ(tile.LastModified, 1000 + static_cast<core::Ticks>(index));
    }
}

TEST(SquarifyTest, MatchesTheStepByStepLayoutOnRandomTrees)
{
    struct Case
    {
        QRectF rect;
        double zoom;
        QPointF zoomAt; // screen point of the zoom
        double padding;
        double freeShare; // of the tree's bytes
    };
    const Case cases[] = {
        {QRectF(0, 0, 800, 500), 1, {}, 4, 0},
        {QRectF(0, 0, 800, 500), 1, {}, 4, 0.3},
        {QRectF(0, 0, 613, 419), 1.4, QPointF(100, 380), 2.5, 0},
        {QRectF(0, 0, 1600, 1000), 3, QPointF(1200, 300), 4, 0.05},
        {QRectF(0, 0, 1600, 1000), 8, QPointF(800, 500), 0, 0},
        {QRectF(0, 0, 300, 200), 1, {}, 12, 4},
    };
    // These two guard the test itself: had no random tree led to an aggregate or to a tile two
    // levels down, the comparison would pass without covering them.
    bool sawAggregation = false;
    bool sawNesting = false;
    for (unsigned seed : {1u, 2u, 3u}) {
        RandomTree generator(seed);
        const auto root = generator.Build();
        // The ASSERT in the generator only leaves its own function, so a tree with colliding sizes
        // has to be stopped here.
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", zoom " << c.zoom);
            TreemapViewport viewport;
            viewport.SetViewSize(c.rect.width(), c.rect.height());
            viewport.ZoomAt(c.zoomAt, c.zoom);
            // The visible part follows from the view size and the zoom point, as seen through the
            // viewport class. Both layouts get the same rectangle and so must open the same
            // directories.
            const QRectF visible = viewport.VisibleWorldRect(c.rect.width(), c.rect.height());
            const auto free =
                static_cast<std::int64_t>(static_cast<double>(root->TotalBytes()) * c.freeShare);

            const TreemapTileList actual =
                Squarify::Layout(root, free, c.rect, visible, c.zoom, c.padding);
            const std::vector<TreemapTile> expected =
                ReferenceLayout(free, visible, c.zoom, c.padding).Run(*root, c.rect);

            ASSERT_EQ(actual.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                // Compared index by index, so the order of the tiles counts as much as their
                // contents.
                ASSERT_EQ(actual[i], expected[i]) << "tile " << i;
                sawAggregation |= expected[i].Kind == TileKind::Aggregation;
                sawNesting |= expected[i].Depth >= 2;
            }
        }
    }
    EXPECT_TRUE(sawAggregation);
    EXPECT_TRUE(sawNesting);
}

TEST(SquarifyTest, SingleItemFillsTheRectangle)
{
    auto root = MakeScanRoot();
    AddFile(*root, "only", 5);
    // The rectangle does not start at the origin, which shows that its position is carried over to
    // the tile.
    const TreemapTileList tiles = Lay(root, QRectF(10, 20, 300, 200));
    ASSERT_EQ(tiles.size(), 1u);
    ExpectRect(tiles[0].Bounds, 10, 20, 300, 200);
}

TEST(SquarifyTest, FreeSpaceTileOnlyOnTheRootAndAlwaysLast)
{
    // No children: the free space alone.
    auto empty = MakeScanRoot();
    TreemapTileList tiles = Lay(empty, QRectF(0, 0, 400, 300), 10);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].Kind, TileKind::FreeSpace);
    EXPECT_EQ(tiles[0].Name, "Free space");
    EXPECT_EQ(tiles[0].SizeBytes, 10);
    EXPECT_EQ(tiles[0].Depth, 0);
    EXPECT_EQ(tiles[0].Parent, empty.get());
    EXPECT_EQ(tiles[0].Node, nullptr);
    ExpectRect(tiles[0].Bounds, 0, 0, 400, 300);

    // Larger than every item, yet laid out after them; never below the root.
    auto root = MakeScanRoot();
    DirectoryNode& sub = AddDir(*root, "sub");
    AddFile(sub, "a", 300);
    AddFile(sub, "b", 200);
    AddFile(*root, "c", 100);
    tiles = Lay(root, QRectF(0, 0, 800, 600), 1000);
    // The root's own tiles come first: sub, c and the free space. The two files inside sub follow
    // them. The free space is thus last among the root's tiles but third in the list.
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_EQ(tiles[2].Kind, TileKind::FreeSpace);
    for (std::size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(tiles[i].Kind == TileKind::FreeSpace, i == 2) << i;

    // Zero and a negative number both mean that there is no free space to show.
    for (const std::int64_t none : {0, -5}) {
        tiles = Lay(root, QRectF(0, 0, 800, 600), none);
        for (const TreemapTile& tile : tiles)
            EXPECT_NE(tile.Kind, TileKind::FreeSpace);
    }
}

TEST(SquarifyTest, AggregationTileFillsTheRectangleWhenNoItemIsBigEnough)
{
    // 100 files of 1 byte in 100 x 100: each would get 100 units², below 28².
    auto root = MakeScanRoot();
    for (int i = 0; i < 100; ++i)
        AddFile(*root, "f" + std::to_string(i), 1);

    TreemapTileList tiles = Lay(root, QRectF(0, 0, 100, 100));
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].Kind, TileKind::Aggregation);
    EXPECT_EQ(tiles[0].Name, "");
    EXPECT_EQ(tiles[0].SizeBytes, 100);
    EXPECT_EQ(tiles[0].AggregatedItemCount, 100);
    EXPECT_EQ(tiles[0].Parent, root.get());
    EXPECT_EQ(tiles[0].Node, nullptr);
    ExpectRect(tiles[0].Bounds, 0, 0, 100, 100);

    // Too narrow for even that tile.
    EXPECT_TRUE(Lay(root, QRectF(0, 0, 27.9, 400)).empty());

    // On the root with free space: the aggregate item, then the free space, in one row.
    tiles = Lay(root, QRectF(0, 0, 100, 100), 100);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].Kind, TileKind::Aggregation);
    EXPECT_EQ(tiles[0].AggregatedItemCount, 100);
    EXPECT_EQ(tiles[0].SizeBytes, 100);
    // A row with the aggregate alone would be 100 x 50, a ratio of 2, and adding the free space
    // makes two tiles of the same shape. The tie lets it join the row, so the two are stacked in
    // one column.
    ExpectRect(tiles[0].Bounds, 0, 0, 100, 50);
    EXPECT_EQ(tiles[1].Kind, TileKind::FreeSpace);
    ExpectRect(tiles[1].Bounds, 0, 50, 100, 50);

    // One item big enough; the small ones' aggregate (99 units²) is too small to draw.
    AddFile(*root, "big", 10000);
    tiles = Lay(root, QRectF(0, 0, 100, 100));
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].Name, "big");
    ExpectRect(tiles[0].Bounds, 0, 0, 100, 100);
}

// In 100 x 100 with 10,000 bytes in all, one byte is one unit², so 10-byte files (10 units²)
// are left out while every tile's area must equal its bytes.
TEST(SquarifyTest, LeftOutAndTooThinItemsShareOneAggregationTileBesideTheRest)
{
    // What a tile must show. The count stays 0 for anything but an aggregate.
    struct Expected
    {
        TileKind kind;
        std::int64_t bytes;
        std::int32_t count = 0;
    };
    struct Case
    {
        const char* what;
        std::vector<std::int64_t> files;
        int tiny; // files of 10 bytes
        std::int64_t freeBytes;
        std::vector<Expected> expected;
    };
    constexpr auto F = TileKind::File;
    constexpr auto A = TileKind::Aggregation;
    // The sizes in every case add up to 10,000. The tiny files set the aggregate's size: 300 of
    // them make 3000 bytes, which belongs between the files of 4000 and 2000 bytes.
    const Case cases[] = {
        {"two big files and many tiny ones",
         {5000, 3000},
         200,
         0,
         {{F, 5000}, {F, 3000}, {A, 2000, 200}}},
        {"the aggregate goes by its size",
         {4000, 2000, 1000},
         300,
         0,
         {{F, 4000}, {A, 3000, 300}, {F, 2000}, {F, 1000}}},
        // 4500 | 3500 aggregate over a 20 x 100 strip for the 2000-byte file: folded in, the
        // aggregate is now the largest.
        {"a thin item grows the aggregate past the rest",
         {4500, 2000},
         350,
         0,
         {{A, 5500, 351}, {F, 4500}}},
        // 5000 | 4000 aggregate over a 50 x 20 strip for the 1000-byte file: folded in.
        {"a thin item joins the aggregate", {5000, 1000}, 400, 0, {{F, 5000}, {A, 5000, 401}}},
        // The two 900-byte files come out 25 x 36 each: together they make a tile of 50 x 36.
        {"thin items make an aggregate",
         {5000, 3200, 900, 900},
         0,
         0,
         {{F, 5000}, {F, 3200}, {A, 1800, 2}}},
        {"free space stays last",
         {4000, 3000},
         200,
         1000,
         {{F, 4000}, {F, 3000}, {A, 2000, 200}, {TileKind::FreeSpace, 1000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = MakeScanRoot();
        for (std::size_t i = 0; i < c.files.size(); ++i)
            AddFile(*root, "f" + std::to_string(i), c.files[i]);
        for (int i = 0; i < c.tiny; ++i)
            AddFile(*root, "tiny" + std::to_string(i), 10);

        const TreemapTileList tiles = Lay(root, QRectF(0, 0, 100, 100), c.freeBytes);
        ASSERT_EQ(tiles.size(), c.expected.size());
        double area = 0;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const TreemapTile& tile = tiles[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(tile.Kind, c.expected[i].kind);
            EXPECT_EQ(tile.SizeBytes, c.expected[i].bytes);
            EXPECT_EQ(tile.AggregatedItemCount, c.expected[i].count);
            EXPECT_EQ(tile.Parent, root.get());
            EXPECT_EQ(tile.Depth, 0);
            // Holds for aggregates as well: their area stands for the bytes of all the items
            // merged into them.
            EXPECT_NEAR(tile.Bounds.width() * tile.Bounds.height(),
                        static_cast<double>(tile.SizeBytes), 1e-6);
            EXPECT_GE(tile.Bounds.width(), 28);
            EXPECT_GE(tile.Bounds.height(), 28);
            area += tile.Bounds.width() * tile.Bounds.height();
        }
        // The tiles cover the rectangle completely, so folding items leaves no hole where they had
        // been.
        EXPECT_NEAR(area, 100.0 * 100, 1e-6);
    }
}

// Sizes at the largest value: no sum the layout makes wraps, each tile keeps its share of the
// area, and a tile's bytes stop at the largest value.
TEST(SquarifyTest, SizesAtTheLargestValueKeepTheirShares)
{
    constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
    struct Expected
    {
        TileKind kind;
        std::int64_t bytes;
        std::int32_t count;
        double share; // of the rectangle's area
    };
    struct Case
    {
        // A case gives folders and files separately because a folder reaches its size through the
        // total of its contents, a file directly.
        const char* what;
        std::vector<std::int64_t> folders; // one file each, in a folder of its own
        std::vector<std::int64_t> files;
        std::int64_t freeBytes;
        std::vector<Expected> expected; // the root's own tiles
    };
    constexpr auto D = TileKind::Directory;
    constexpr auto F = TileKind::File;
    constexpr auto A = TileKind::Aggregation;
    constexpr auto S = TileKind::FreeSpace;
    // Three halves add up to one and a half times the largest value, and a hundred fiftieths to
    // twice that value. The aggregate of the latter reports the largest value as its bytes, yet
    // beside free space of that same size it gets two thirds of the area, not half: the shares
    // come from the sum before it is capped.
    const std::vector<std::int64_t> halves(3, Max / 2);
    const std::vector<std::int64_t> fiftieths(100, Max / 50);
    const Case cases[] = {
        {"a folder at the largest value beside a small one",
         {Max, 1 << 20},
         {},
         0,
         {{D, Max, 0, 1}}},
        {"... with as much free space",
         {Max, 1 << 20},
         {},
         Max,
         {{D, Max, 0, 0.5}, {S, Max, 0, 0.5}}},
        {"... with a little free space", {Max, 1 << 20}, {}, 1 << 20, {{D, Max, 0, 1}}},
        {"files that add up past it",
         {},
         halves,
         0,
         {{F, Max / 2, 0, 1.0 / 3}, {F, Max / 2, 0, 1.0 / 3}, {F, Max / 2, 0, 1.0 / 3}}},
        {"... with free space",
         {},
         halves,
         Max / 2,
         {{F, Max / 2, 0, 0.25},
          {F, Max / 2, 0, 0.25},
          {F, Max / 2, 0, 0.25},
          {S, Max / 2, 0, 0.25}}},
        {"small files that add up past it", {}, fiftieths, 0, {{A, Max, 100, 1}}},
        {"... with free space", {}, fiftieths, Max, {{A, Max, 100, 2.0 / 3}, {S, Max, 0, 1.0 / 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = MakeScanRoot();
        for (std::size_t i = 0; i < c.folders.size(); ++i)
            AddFile(AddDir(*root, "d" + std::to_string(i)), "f", c.folders[i]);
        for (std::size_t i = 0; i < c.files.size(); ++i)
            AddFile(*root, "f" + std::to_string(i), c.files[i]);

        const TreemapTileList tiles = Lay(root, QRectF(0, 0, 100, 100), c.freeBytes);
        std::vector<const TreemapTile*> own;
        for (const TreemapTile& tile : tiles) {
            // A sum that wrapped around would typically show up as a negative size.
            EXPECT_GE(tile.SizeBytes, 0);
            // Folders are big enough to open here and add tiles for their contents. Those are left
            // out, as the expected shares describe the root's own tiles.
            if (tile.Depth == 0)
                own.push_back(&tile);
        }
        ASSERT_EQ(own.size(), c.expected.size());
        for (std::size_t i = 0; i < own.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(own[i]->Kind, c.expected[i].kind);
            EXPECT_EQ(own[i]->SizeBytes, c.expected[i].bytes);
            EXPECT_EQ(own[i]->AggregatedItemCount, c.expected[i].count);
            // The tolerance allows for rounding, which is unavoidable as sizes near the largest
            // value have more digits than a double can hold.
            EXPECT_NEAR(own[i]->Bounds.width() * own[i]->Bounds.height() / (100.0 * 100),
                        c.expected[i].share, 1e-9);
        }
    }
}

TEST(SquarifyTest, AreaThresholdAndMinimumSide)
{
    struct Case
    {
        const char* what;
        QRectF rect;
        std::vector<std::int64_t> sizes;
        // The bytes of the tiles that remain, in layout order. Items missing here must have left
        // neither a tile nor an aggregate.
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        // 84 x 28 shared by three: each exactly 28 x 28 (area m², sides m), all kept.
        {"exactly m² and m", QRectF(0, 0, 84, 28), {1, 1, 1}, {1, 1, 1}},
        // The smallest gets 783.5 units²: left out, the other two share the whole rectangle.
        {"just below m²", QRectF(0, 0, 84, 28), {1000, 1000, 999}, {1000, 1000}},
        // 784 units² but only 7.84 wide: dropped on the retry, alone in its aggregate as thin;
        // the big one then fills it all.
        {"thinner than m", QRectF(0, 0, 100, 100), {9216, 784}, {9216}},
        // Zero-byte items beside non-empty ones never get a tile.
        {"zero bytes", QRectF(0, 0, 200, 100), {50, 0, 0}, {50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = MakeScanRoot();
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            AddFile(*root, "f" + std::to_string(i), c.sizes[i]);
        const TreemapTileList tiles = Lay(root, c.rect);
        EXPECT_EQ(Sizes(tiles), c.expected);
        double area = 0;
        for (const TreemapTile& tile : tiles) {
            EXPECT_GE(tile.Bounds.width(), 28);
            EXPECT_GE(tile.Bounds.height(), 28);
            area += tile.Bounds.width() * tile.Bounds.height();
        }
        // The area of dropped items goes to those that stay, so the rectangle is still filled.
        EXPECT_NEAR(area, c.rect.width() * c.rect.height(), 1e-6);
    }

    // The same rule for a zero-byte subdirectory.
    auto root = MakeScanRoot();
    AddFile(*root, "file", 10);
    AddDir(*root, "empty");
    EXPECT_EQ(Sizes(Lay(root, QRectF(0, 0, 200, 100))), std::vector<std::int64_t>{10});
}

TEST(SquarifyTest, ItemsOfZeroBytesGetEqualSlicesOrNothing)
{
    auto root = MakeScanRoot();
    AddDir(*root, "d");
    AddFile(*root, "a", 0);
    AddFile(*root, "b", 0);

    TreemapTileList tiles = Lay(root, QRectF(0, 0, 100, 40)); // wider: side by side
    // The folder holds nothing, so it counts as one more item without bytes and adds no tile from
    // inside.
    ASSERT_EQ(tiles.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        ExpectRect(tiles[i].Bounds, static_cast<double>(i) * 100 / 3, 0, 100.0 / 3, 40);

    tiles = Lay(root, QRectF(0, 0, 40, 90)); // higher: stacked
    ASSERT_EQ(tiles.size(), 3u);
    // Each of the three slices is 90 / 3 = 30 high, so the last one starts at 60.
    ExpectRect(tiles[2].Bounds, 0, 60, 40, 30);

    // Slices thinner than m: no tile at all, not even an aggregation tile.
    AddFile(*root, "c", 0);
    EXPECT_TRUE(Lay(root, QRectF(0, 0, 100, 40)).empty());
}

TEST(SquarifyTest, OpensDirectoriesThatCanHoldATileAndLieInView)
{
    // With padding 4 at zoom 1 a directory opens from 2p + m = 36 wide and d + p + m = 68 high.
    struct Case
    {
        const char* what;
        QRectF rect;
        QRectF visible;
        double zoom;
        bool opened;
    };
    // At zoom 2 the limits are halved: 36 x 68 becomes 18 x 34. In the 100 x 100 cases the inner
    // rectangle ends at 96 both ways, so a view that starts at 96 touches its edge without
    // overlapping it.
    const Case cases[] = {
        {"exactly big enough", QRectF(0, 0, 36, 68), QRectF(0, 0, 36, 68), 1, true},
        {"a little narrow", QRectF(0, 0, 35.99, 68), QRectF(0, 0, 35.99, 68), 1, false},
        {"a little low", QRectF(0, 0, 36, 67.99), QRectF(0, 0, 36, 67.99), 1, false},
        {"zoomed: thresholds shrink", QRectF(0, 0, 18, 34), QRectF(0, 0, 18, 34), 2, true},
        // The inner rectangle is (4, 36, 92, 60).
        {"view touches its left edge", QRectF(0, 0, 100, 100), QRectF(0, 0, 4, 100), 1, false},
        {"view overlaps its left edge", QRectF(0, 0, 100, 100), QRectF(0, 0, 4.01, 100), 1, true},
        {"view touches its top edge", QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 36), 1, false},
        {"view touches its right edge", QRectF(0, 0, 100, 100), QRectF(96, 0, 4, 100), 1, false},
        {"view touches its bottom edge", QRectF(0, 0, 100, 100), QRectF(0, 96, 100, 4), 1, false},
        {"view inside it", QRectF(0, 0, 100, 100), QRectF(50, 50, 1, 1), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = MakeScanRoot();
        DirectoryNode& dir = AddDir(*root, "dir");
        AddFile(dir, "inside", 7);
        const TreemapTileList tiles = Lay(root, c.rect, 0, c.zoom, 4, c.visible);
        // The directory's own tile is there in every case, even out of view; opening it adds one
        // tile for the file inside.
        ASSERT_EQ(tiles.size(), c.opened ? 2u : 1u);
        EXPECT_EQ(tiles[0].Kind, TileKind::Directory);
        EXPECT_EQ(tiles[0].Node, &dir);
        if (c.opened) {
            const double p = 4 / c.zoom;
            const double d = 36 / c.zoom;
            const QRectF& b = c.rect;
            // The only file fills the inner rectangle, so its bounds show that rectangle directly:
            // the padding is taken off at the left, right and bottom, and the deeper strip at the
            // top.
            ExpectRect(tiles[1].Bounds, b.x() + p, b.y() + d, b.width() - 2 * p,
                       b.height() - d - p);
            EXPECT_EQ(tiles[1].Depth, 1);
            EXPECT_EQ(tiles[1].Parent, &dir);
        }
    }
}

TEST(SquarifyTest, EveryTileFollowsTheTileOfItsDirectory)
{
    RandomTree generator(7);
    const auto root = generator.Build();
    const TreemapTileList tiles = Lay(root, QRectF(0, 0, 1200, 900), 0, 1, 2);
    // Remembers where each directory's tile was seen. It is filled while the list is read from the
    // front, so looking up the parent fails if a tile comes before the tile of its directory.
    // Anything that draws the list in order depends on this, as the contents have to end up on
    // top.
    std::map<const DirectoryNode*, std::size_t> directoryTile;
    std::size_t nested = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TreemapTile& tile = tiles[i];
        if (tile.Depth > 0) {
            ++nested;
            const auto found = directoryTile.find(tile.Parent);
            ASSERT_NE(found, directoryTile.end()) << i;
            const TreemapTile& holder = tiles[found->second];
            EXPECT_EQ(tile.Depth, holder.Depth + 1);
            EXPECT_TRUE(holder.Bounds.contains(tile.Bounds)) << i;
        } else {
            EXPECT_EQ(tile.Parent, root.get());
        }
        if (tile.Kind == TileKind::Directory)
            directoryTile[tile.Node] = i;
    }
    // Without nested tiles the checks above would never have run.
    EXPECT_GT(nested, 0u);
}

TEST(SquarifyTest, TilesKeepTheirTreeAlive)
{
    auto root = MakeScanRoot();
    AddFile(AddDir(*root, "dir"), "file", 100);
    // Declared outside the block so that it outlives the tile list.
    std::shared_ptr<DirectoryNode> shared;
    {
        const TreemapTileList tiles = Lay(root, QRectF(0, 0, 400, 300));
        // Gives up the test's own reference. From here on the tile list alone keeps the tree
        // alive, although the pointers inside the tiles are plain ones.
        root.reset();
        ASSERT_EQ(tiles.size(), 2u);
        EXPECT_EQ(tiles[0].Node->Name(), "dir");
        EXPECT_EQ(tiles[1].Parent->FullPath(), "/scan/dir");
        // Turns a plain node pointer from a tile into a shared one. After the list is gone it must
        // keep not just the node but also its parent usable, as the last check shows.
        shared = tiles.Share(tiles[1].Parent);
    }
    EXPECT_EQ(shared->Name(), "dir");
    EXPECT_EQ(shared->Parent()->Name(), "/scan");
}

TEST(SquarifyTest, NamesAreDecodedForDisplayAndKeepTheirBytes)
{
    auto root = MakeScanRoot();
    // The last two bytes are not valid UTF-8. The displayed name may replace them, but the raw
    // name must keep them, since only the exact bytes identify the file on disk.
    const std::string invalid = "bad\xff\xfe";
    const std::string accented = "caf\xc3\xa9";
    AddFile(*root, invalid, 100);
    AddFile(AddDir(*root, accented), "x", 50);

    const TreemapTileList tiles = Lay(root, QRectF(0, 0, 400, 300));
    // At least two, because the folder may open and add a tile for the file inside. The sizes of
    // 100 and 50 fix which tile comes first.
    ASSERT_GE(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].RawName, invalid);
    EXPECT_EQ(tiles[0].Name, QFile::decodeName(QByteArray::fromStdString(invalid)));
    EXPECT_EQ(tiles[1].Kind, TileKind::Directory);
    EXPECT_EQ(tiles[1].RawName, accented);
    EXPECT_EQ(tiles[1].Name, QString::fromUtf8("caf\u00e9"));
}

// Layouts read the live tree while a writer grows it: each layout is self-consistent (the
// children of every opened directory fill its inner rectangle) and nothing is touched unsafely.
TEST(SquarifyTest, LaysOutWhileTheTreeGrows)
{
    auto root = MakeScanRoot();
    std::atomic<bool> done{false};
    // Adds the files of a folder after the folder itself is in the tree, so a layout can meet
    // folders that are still empty as well as totals that are changing.
    std::thread writer([&] {
        for (int d = 0; d < 40; ++d) {
            DirectoryNode* dir = root->GetOrAddSubdirectory("d" + std::to_string(d));
            std::vector<FileEntry> files;
            for (int f = 0; f < 200; ++f)
                files.push_back(FileEntry{"f" + std::to_string(f), 1000 + f * d, 0});
            test::AddFiles(*dir, std::move(files));
            AddFile(*root, "r" + std::to_string(d), 5000);
        }
        done = true;
    });
    int layouts = 0;
    // Runs until the writer is done and at least three times, in case the writer finishes before
    // the first layout.
    while (!done || layouts < 3) {
        // With no padding at zoom 1 the inner rectangle has the full width of the directory's tile
        // and 36 less of its height, which is the area compared below.
        const TreemapTileList tiles = Lay(root, QRectF(0, 0, 1600, 1000), 0, 1, 0);
        ++layouts;
        // Adds up the areas of the tiles by the directory they lie in. If one layout mixed sizes
        // read at different moments, the tiles of a directory would leave a gap or exceed its
        // rectangle.
        std::map<const DirectoryNode*, double> childArea;
        double rootArea = 0;
        for (const TreemapTile& tile : tiles) {
            const double area = tile.Bounds.width() * tile.Bounds.height();
            (tile.Depth == 0 ? rootArea : childArea[tile.Parent]) += area;
        }
        // The first layouts may run before the writer has added anything, and then there are no
        // tiles to measure.
        if (!tiles.empty()) {
            EXPECT_NEAR(rootArea, 1600.0 * 1000, 1e-3);
        }
        for (const TreemapTile& tile : tiles) {
            // Directories that were not opened have no entry and are skipped.
            const auto found = childArea.find(tile.Node);
            if (tile.Kind == TileKind::Directory && found != childArea.end()) {
                EXPECT_NEAR(found->second, tile.Bounds.width() * (tile.Bounds.height() - 36), 1e-3);
            }
        }
    }
    // The checks in the loop are all EXPECT, so this line is reached even when one fails. Leaving
    // the test earlier would destroy a thread that is still joinable, which ends the whole
    // program.
    writer.join();
}

} // namespace
} // namespace harkel::ui
