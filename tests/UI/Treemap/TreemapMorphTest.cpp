/*
 * Checks how tiles of one treemap layout are paired with those of the next, and which rectangle
 * each one starts from. A fixture's tree supplies the nodes; BuildRectMap turns a tile list into a
 * map from identity to rectangle, and a TreemapMorph holds that map together with the list it
 * moves towards. FromRect then looks a tile up by identity, and a null answer means that the tile
 * has no start and fades in. Tiles hold bare pointers into the tree, so the lists and maps share
 * ownership of it.
 */
#include "UI/Treemap/TreemapMorph.h"

#include "Core/Model/DirectoryNode.h"

#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

using core::DirectoryNode;

// Parent and node are stored as bare pointers, so a tile can be used only while their tree lives.
// Directories pass a node; the other kinds leave it null and are told apart by parent and name.
TreemapTile Tile(TileKind kind, QRectF bounds, DirectoryNode* parent, QString name = {},
                 DirectoryNode* node = nullptr, std::int32_t count = 0)
{
    TreemapTile tile;
    tile.Kind = kind;
    tile.Bounds = bounds;
    tile.Parent = parent;
    tile.Name = std::move(name);
    tile.Node = node;
    tile.AggregatedItemCount = count;
    return tile;
}

// A small tree and a helper that wraps tiles in a list owning it.
struct Fixture
{
    // Has to be declared before docs and music, whose initialisers call through it. Both of those
    // point into this tree and own nothing.
    std::shared_ptr<DirectoryNode> root = std::make_shared<DirectoryNode>("/scan", nullptr);
    DirectoryNode* docs = root->GetOrAddSubdirectory("docs");
    DirectoryNode* music = root->GetOrAddSubdirectory("music");

    // The list takes its own share of root, which keeps the nodes behind its tiles alive even
    // after the fixture lets go.
    std::shared_ptr<const TreemapTileList> List(std::vector<TreemapTile> tiles) const
    {
        return std::make_shared<const TreemapTileList>(root, std::move(tiles));
    }
};

void ExpectRect(const QRectF* actual, QRectF expected)
{
    // A failed ASSERT leaves only this helper, which keeps the lines below from reading through a
    // null pointer; the calling test carries on.
    ASSERT_NE(actual, nullptr);
    EXPECT_DOUBLE_EQ(actual->x(), expected.x());
    EXPECT_DOUBLE_EQ(actual->y(), expected.y());
    EXPECT_DOUBLE_EQ(actual->width(), expected.width());
    EXPECT_DOUBLE_EQ(actual->height(), expected.height());
}

TEST(TreemapMorphTest, EaseAndLerp)
{
    // The values follow 1 - (1 - t)^3 with t held to 0..1: 0.5 gives 1 - 0.125 = 0.875, while -3
    // and 1.5 land on the two ends.
    const std::pair<double, double> eased[] = {
        {0, 0}, {0.5, 0.875}, {1, 1}, {-3, 0}, {1.5, 1}, {0.25, 1 - 0.75 * 0.75 * 0.75}};
    for (const auto& [t, expected] : eased)
        EXPECT_DOUBLE_EQ(TreemapMorph::Ease(t), expected) << t;

    const QRectF a(0, 10, 100, 50);
    const QRectF b(40, 30, 20, 150);
    EXPECT_EQ(TreemapMorph::Lerp(a, b, 0), a);
    EXPECT_EQ(TreemapMorph::Lerp(a, b, 1), b);
    // Position and size are interpolated separately: x is 0 + 0.25 * 40 = 10, y is 10 + 0.25 * 20
    // = 15, the width 100 - 0.25 * 80 = 80 and the height 50 + 0.25 * 100 = 75.
    EXPECT_EQ(TreemapMorph::Lerp(a, b, 0.25), QRectF(10, 15, 80, 75));
}

TEST(TreemapMorphTest, TilesContinueByNodeOrByParentAndName)
{
    Fixture f;
    // The old layout.
    const auto before = f.List({
        Tile(TileKind::Directory, QRectF(0, 0, 50, 50), f.root.get(), "docs", f.docs),
        Tile(TileKind::File, QRectF(50, 0, 50, 50), f.root.get(), "a.txt"),
        Tile(TileKind::Aggregation, QRectF(0, 50, 10, 10), f.docs, "", nullptr, 12),
        Tile(TileKind::File, QRectF(10, 50, 10, 10), f.docs, "a.txt"),
        Tile(TileKind::FreeSpace, QRectF(90, 90, 10, 10), f.root.get(), "Free space"),
    });
    const TileRectMap from = TreemapMorph::BuildRectMap(*before);
    // The target list can be empty, because FromRect consults only the start map and does not need
    // the tile to be one of the targets.
    const TreemapMorph morph(from, f.List({}));

    struct Case
    {
        const char* what;
        TreemapTile tile;
        // Holds nullopt where FromRect has to return null.
        std::optional<QRectF> from;
    };
    // The bounds here are empty or differ from the old ones, so a match can come only from the
    // identity.
    const Case cases[] = {
        {"a directory follows its node, renamed or moved",
         Tile(TileKind::Directory, QRectF(5, 5, 1, 1), f.music, "docs", f.docs),
         QRectF(0, 0, 50, 50)},
        {"another directory of the same name does not",
         Tile(TileKind::Directory, QRectF(5, 5, 1, 1), f.root.get(), "docs", f.music),
         std::nullopt},
        {"a file follows its parent and name", Tile(TileKind::File, QRectF(), f.docs, "a.txt"),
         QRectF(10, 50, 10, 10)},
        {"a file of that name elsewhere is another",
         Tile(TileKind::File, QRectF(), f.music, "a.txt"), std::nullopt},
        {"names compare exactly", Tile(TileKind::File, QRectF(), f.docs, "A.txt"), std::nullopt},
        {"an aggregate follows its directory's, whatever its count",
         Tile(TileKind::Aggregation, QRectF(), f.docs, "", nullptr, 3), QRectF(0, 50, 10, 10)},
        {"the free space follows the free space",
         Tile(TileKind::FreeSpace, QRectF(), f.root.get(), "Free space"), QRectF(90, 90, 10, 10)},
        {"a new file fades in", Tile(TileKind::File, QRectF(), f.root.get(), "b.txt"),
         std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the case in failures raised inside ExpectRect too, whose own message would not
        // tell which tile it was.
        SCOPED_TRACE(c.what);
        if (c.from)
            ExpectRect(morph.FromRect(c.tile), *c.from);
        else
            EXPECT_EQ(morph.FromRect(c.tile), nullptr);
    }

    // A directory's identity never equals a pair, even one naming the same directory.
    const TreemapTile dir = Tile(TileKind::Directory, QRectF(), f.root.get(), "docs", f.docs);
    const TreemapTile file = Tile(TileKind::File, QRectF(), f.root.get(), "docs");
    EXPECT_NE(TreemapMorph::IdentityOf(dir), TreemapMorph::IdentityOf(file));
}

TEST(TreemapMorphTest, LaterDuplicatesWinInTheRectMap)
{
    Fixture f;
    const auto tiles = f.List({
        Tile(TileKind::File, QRectF(0, 0, 1, 1), f.docs, "x"),
        Tile(TileKind::File, QRectF(5, 5, 2, 2), f.docs, "x"),
    });
    const TileRectMap map = TreemapMorph::BuildRectMap(*tiles);
    // Both tiles have the parent docs and the name "x", so they share one identity and the second
    // overwrites the first. Looking up the first tile therefore finds the second one's rectangle.
    EXPECT_EQ(map.Rects.size(), 1u);
    ExpectRect(map.Find(TreemapMorph::IdentityOf((*tiles)[0])), QRectF(5, 5, 2, 2));
}

TEST(TreemapMorphTest, RetargetStartsFromWhereTheTilesStandNow)
{
    Fixture f;
    const auto first = f.List({
        Tile(TileKind::Directory, QRectF(0, 0, 100, 100), f.root.get(), "docs", f.docs),
        Tile(TileKind::File, QRectF(100, 0, 50, 50), f.root.get(), "gone"),
    });
    const auto second = f.List({
        Tile(TileKind::Directory, QRectF(100, 100, 200, 50), f.root.get(), "docs", f.docs),
        Tile(TileKind::File, QRectF(0, 200, 20, 20), f.root.get(), "new"),
    });
    const auto third = f.List({
        Tile(TileKind::Directory, QRectF(0, 0, 10, 10), f.root.get(), "docs", f.docs),
        Tile(TileKind::File, QRectF(0, 0, 1, 1), f.root.get(), "new"),
        Tile(TileKind::File, QRectF(0, 0, 1, 1), f.root.get(), "gone"),
    });
    const TreemapMorph running(TreemapMorph::BuildRectMap(*first), second);
    // The 0.5 is used as it stands, without easing: x going from 0 to 100 gives 50, where
    // Ease(0.5) would give 87.5. The width goes from 100 to 200 and gives 150, the height from 100
    // to 50 and gives 75.
    const TreemapMorph retargeted = running.RetargetTo(third, 0.5);

    EXPECT_EQ(retargeted.Targets(), third);
    // One entry for each tile of the second list. "gone" was only in the first, so it is dropped
    // here.
    EXPECT_EQ(retargeted.FromRects().Rects.size(), 2u);
    // Halfway between the old rectangle and the previous target.
    ExpectRect(retargeted.FromRect((*third)[0]), QRectF(50, 50, 150, 75));
    // It was fading in: it starts from its full previous target.
    ExpectRect(retargeted.FromRect((*third)[1]), QRectF(0, 200, 20, 20));
    // Not among the previous targets: forgotten, so it fades in again.
    EXPECT_EQ(retargeted.FromRect((*third)[2]), nullptr);
}

TEST(TreemapMorphTest, RectMapKeepsItsTreeAlive)
{
    Fixture f;
    const std::weak_ptr<DirectoryNode> weak = f.root;
    // The list is a temporary that dies at the end of this statement, so the map must have taken
    // its own share of the tree by then.
    TileRectMap map = TreemapMorph::BuildRectMap(
        *f.List({Tile(TileKind::File, QRectF(0, 0, 1, 1), f.docs, "x")}));
    f.root.reset(); // the list is gone too: only the map holds the tree now
    ASSERT_FALSE(weak.expired());
    // Moving the map passes its share of the tree on to the morph. The target list may be null
    // here, since only the start rectangles are read.
    const TreemapMorph morph(std::move(map), nullptr);
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(morph.FromRects().Tree.get(), weak.lock().get());
}

} // namespace
} // namespace harkel::ui
