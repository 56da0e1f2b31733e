/*
 * Checks how a treemap tile gets its text: which lines fit, where they sit, how a long name is cut
 * and which text colour suits the fill. Tiles are built by hand and passed to the layout, and the
 * returned lines are compared with expected texts and positions. The cache tests prepare a cache
 * with a font and pixel ratio, then follow its work counter and its queries to see what is kept or
 * dropped. The last test joins both halves: a layout measuring through the cache fills it, and a
 * later layout is served from it.
 */
#include "UI/Treemap/TreemapLabelLayout.h"

#include "Core/Model/Ticks.h"
#include "UI/Treemap/TreemapLabelCache.h"
#include "UI/Util/DisplayFormat.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

// The label font at 11 pixels.
QFont LabelFont()
{
    // A pixel size, unlike a point size, does not vary with the screen's resolution, so the 11
    // here agrees with the 11 that Label passes to the layout.
    QFont font = QGuiApplication::font();
    font.setPixelSize(11);
    return font;
}

TreemapTile Tile(TileKind kind, const QString& name)
{
    TreemapTile tile;
    tile.Kind = kind;
    tile.Name = name;
    // Other kinds keep the default RawName, as they stand for no single file or directory.
    if (kind == TileKind::File || kind == TileKind::Directory)
        tile.RawName = name.toStdString();
    tile.SizeBytes = 1000;
    return tile;
}

class TreemapLabelTest : public testing::Test
{
protected:
    // Drops the rectangles so that a case can be compared by text and order alone; no lines give
    // an empty vector.
    static std::vector<QString> Texts(const std::vector<TreemapLabelLayout::Line>& lines)
    {
        std::vector<QString> texts;
        for (const auto& line : lines)
            texts.push_back(line.Text);
        return texts;
    }

    std::vector<TreemapLabelLayout::Line> Label(const TreemapTile& tile, QRectF screen)
    {
        return TreemapLabelLayout::Layout(tile, screen, m_font, 11);
    }

    QFont m_font = LabelFont();
};

TEST_F(TreemapLabelTest, LinesFollowTheTileSize)
{
    TreemapTile file = Tile(TileKind::File, "f.txt");
    file.SizeBytes = 1536;
    // The same instant as the expected date below: 1,700,000,000 seconds in ticks here,
    // 1,700,000,000,000 milliseconds there.
    file.LastModified = 1'700'000'000LL * core::TicksPerSecond;
    TreemapTile free = Tile(TileKind::FreeSpace, "Free space");
    free.SizeBytes = 1536;
    TreemapTile directory = Tile(TileKind::Directory, "dir");
    directory.SizeBytes = 1536;
    TreemapTile aggregate = Tile(TileKind::Aggregation, "");
    aggregate.AggregatedItemCount = 1234;

    // The expected size and date are formatted at run time, so the cases hold under any locale or
    // time zone.
    const QString size = DisplayFormat::Bytes(1536);
    const QString date = QLocale().toString(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL),
                                            QStringLiteral("yyyy-MM-dd HH:mm"));
    // Cases sit on both sides of each limit. A tile below 60 wide or 20 high gets no text. A
    // directory loses 4 of its height before lines of 14 are counted: 31 leaves 27 and one line,
    // 32 leaves 28 and two.
    const struct
    {
        // Points at the local tiles above, which must outlive the table.
        const TreemapTile* tile;
        QSizeF size;
        std::vector<QString> lines;
    } cases[] = {
        {&file, {60, 20}, {"f.txt"}},
        {&file, {59.9, 100}, {}},
        {&file, {100, 19.9}, {}},
        {&file, {100, 40}, {"f.txt", size}}, // room for two lines of 14
        {&file, {150, 46}, {"f.txt", size, date}},
        {&free, {100, 46}, {"Free space", size}}, // never a date
        {&directory, {100, 100}, {"dir", size}},
        {&directory, {100, 31}, {"dir"}}, // a band of 27 holds one line
        {&directory, {100, 32}, {"dir", size}},
        {&aggregate, {100, 30}, {"+1234"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Texts(Label(*c.tile, QRectF(QPointF(10, 20), c.size))), c.lines)
            << TileKindName(c.tile->Kind) << " " << c.size.width() << "x" << c.size.height();
}

TEST_F(TreemapLabelTest, LinesArePlacedAsHeadersOrCentredBlocks)
{
    const TreemapTile directory = Tile(TileKind::Directory, "dir");
    auto lines = Label(directory, {10, 20, 100, 100});
    // An assertion that stops the test, since the indexing below would run past the end of a
    // shorter vector.
    ASSERT_EQ(lines.size(), 2u);
    // The header starts 4 below the tile's top, 20 + 4 = 24, and the second line follows 14
    // further down at 38.
    EXPECT_EQ(lines[0].Rect.top(), 24);
    EXPECT_EQ(lines[1].Rect.top(), 38);
    EXPECT_DOUBLE_EQ(lines[0].Rect.center().x(), 60);

    const TreemapTile file = Tile(TileKind::File, "f.txt");
    lines = Label(file, {10, 20, 100, 100});
    ASSERT_EQ(lines.size(), 3u);
    // Three lines of 14 make a block of 42, so the space left over is 58 and half of it goes
    // above: 20 + 29 = 49.
    EXPECT_DOUBLE_EQ(lines[0].Rect.top(), 20 + (100 - 42) / 2.0);
    for (const auto& line : lines)
        EXPECT_DOUBLE_EQ(line.Rect.center().x(), 60);
}

TEST_F(TreemapLabelTest, ALongNameIsCutWithAnEllipsisWithinTheTile)
{
    const TreemapTile file = Tile(TileKind::File, "a-rather-long-file-name-that-cannot-fit.bin");
    const auto lines = Label(file, {0, 0, 60, 20});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].Text.endsWith(QChar(0x2026))) << lines[0].Text.toStdString();
    // The text may take the tile's width less 8, here 60 - 8 = 52.
    EXPECT_LE(lines[0].Rect.width(), 52);
}

TEST(TreemapLabelLayoutTest, DarkTextOnLightFillsOnly)
{
    // Lightness is the mean of the largest and smallest channel, and dark text needs more than one
    // half. For 255, 2, 2 that is 257 / 510, about 0.504, so it turns dark, while 255, 0, 0 gives
    // exactly 0.5 and stays light.
    const struct
    {
        QColor fill;
        QColor text;
    } cases[] = {
        {QColor(255, 0, 0), QColor(0xEE, 0xEE, 0xEE)}, // lightness 0.5 exactly
        {QColor(255, 2, 2), QColor(0x10, 0x10, 0x10)},
        {QColor::fromHslF(0.6, 0.5, 0.5), QColor(0xEE, 0xEE, 0xEE)},
        {Qt::black, QColor(0xEE, 0xEE, 0xEE)},
        {Qt::white, QColor(0x10, 0x10, 0x10)},
        {QColor("#7a3145"), QColor(0xEE, 0xEE, 0xEE)},
        {QColor("#cf9aab"), QColor(0x10, 0x10, 0x10)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TreemapLabelLayout::TextColor(c.fill), c.text) << c.fill.name().toStdString();
}

TEST(TreemapLabelCacheTest, MeasuresCutsAndDrawsEachTextOnceUntilTheFontChanges)
{
    const QFont font = LabelFont();
    const QFontMetricsF metrics(font);
    TreemapLabelCache cache;
    cache.Use(font, 1);
    const QString text = QStringLiteral("a-rather-long-file-name.bin");
    const QColor light(0xEE, 0xEE, 0xEE);
    const QColor dark(0x10, 0x10, 0x10);

    const double width = cache.Get(text, metrics).Width;
    EXPECT_DOUBLE_EQ(width, metrics.horizontalAdvance(text));
    const QString cut = cache.Elided(text, 40, metrics);
    EXPECT_EQ(cut, metrics.elidedText(text, Qt::ElideRight, 40));
    const QImage& image = cache.Image(text, light, metrics);
    // At pixel ratio 1 an image pixel equals one unit of text width, so the rounded-up width plus
    // a margin on both sides must fit.
    EXPECT_GE(image.width(), std::ceil(width) + 2 * TreemapLabelCache::ImageMargin);
    EXPECT_TRUE(cache.HasImage(text, light));
    EXPECT_FALSE(cache.HasImage(text, dark));

    // Asking again is free; a second colour is drawn once more.
    const std::uint64_t work = cache.Work();
    cache.Get(text, metrics);
    cache.Elided(text, 40, metrics);
    cache.Image(text, light, metrics);
    EXPECT_EQ(cache.Work(), work);
    cache.Image(text, dark, metrics);
    EXPECT_EQ(cache.Work(), work + 1);
    // Cut texts are kept per width: having the cut for 40 says nothing about 41.
    EXPECT_TRUE(cache.HasElided(text, 40));
    EXPECT_FALSE(cache.HasElided(text, 41));

    // Another font or pixel ratio starts afresh; the same one keeps everything.
    cache.Use(font, 1);
    EXPECT_TRUE(cache.Has(text));
    cache.Use(font, 2);
    EXPECT_FALSE(cache.Has(text));
    QFont bigger = font;
    bigger.setPixelSize(14);
    // Puts the text back after the ratio change emptied the cache; otherwise the last check would
    // pass without the font change doing anything. The ratio stays at 2 so that the font alone
    // differs.
    cache.Get(text, metrics);
    cache.Use(bigger, 2);
    EXPECT_FALSE(cache.Has(text));
}

TEST(TreemapLabelCacheTest, LetsGoOfTextsNoRecentRoundUsedOnceEnoughNewOnesCame)
{
    const QFont font = LabelFont();
    const QFontMetricsF metrics(font);
    TreemapLabelCache cache;
    cache.Use(font, 1);
    const QColor light(0xEE, 0xEE, 0xEE);
    const QString shown = QStringLiteral("shown.txt");
    const QString gone = QStringLiteral("12.5 MB");
    cache.Image(shown, light, metrics);
    cache.Image(gone, light, metrics);
    cache.EndRound();

    // Rounds with few new texts keep everything, however many there are.
    for (std::uint64_t round = 0; round < 2 * TreemapLabelCache::KeepRounds; ++round) {
        cache.Get(QStringLiteral("new %1").arg(round), metrics);
        cache.EndRound();
    }
    EXPECT_TRUE(cache.HasImage(gone, light));

    // Once enough new texts came, those no recent round used go; those in use stay, drawn.
    int added = 0;
    for (std::uint64_t round = 0; round <= TreemapLabelCache::KeepRounds; ++round) {
        cache.Image(shown, light, metrics);
        // Spreads SweepAfter new texts evenly over KeepRounds + 1 rounds. Were they 100 and 3, the
        // running totals would be 25, 50, 75 and 100. Multiplying before dividing makes the last
        // total exactly SweepAfter.
        const int upTo = static_cast<int>(TreemapLabelCache::SweepAfter * (round + 1) /
                                          (TreemapLabelCache::KeepRounds + 1));
        for (; added < upTo; ++added)
            cache.Get(QStringLiteral("size %1").arg(added), metrics);
        cache.EndRound();
    }
    EXPECT_FALSE(cache.Has(gone));
    EXPECT_FALSE(cache.Has(QStringLiteral("new 0")));
    EXPECT_TRUE(cache.HasImage(shown, light));
    // The last text added belongs to the final round, so it counts as recent.
    EXPECT_TRUE(cache.Has(QStringLiteral("size %1").arg(added - 1)));
    const std::uint64_t work = cache.Work();
    cache.Image(shown, light, metrics);
    // An unchanged counter shows that the kept image was reused rather than drawn again.
    EXPECT_EQ(cache.Work(), work);
}

TEST(TreemapLabelLayoutTest, AMeasureOverBudgetUsesOnlyMeasuredTextsAndSaysWhatItMissed)
{
    const QFont font = LabelFont();
    const QFontMetricsF metrics(font);
    TreemapLabelCache cache;
    cache.Use(font, 1);
    const TreemapTile file = Tile(TileKind::File, "f.txt");
    const QRectF screen(0, 0, 100, 100);
    const double lineHeight = TreemapLabelLayout::LineHeight(11);

    // The third argument limits measuring to texts already in the cache. This pass must come
    // first, while the cache is still empty, or there would be nothing to miss.
    const TreemapLabelLayout::Measure cachedOnly(metrics, &cache, true);
    TreemapLabelLayout::Layout(file, screen, cachedOnly, lineHeight);
    EXPECT_TRUE(cachedOnly.Missed());

    const TreemapLabelLayout::Measure measuring(metrics, &cache);
    const auto lines = TreemapLabelLayout::Layout(file, screen, measuring, lineHeight);
    EXPECT_FALSE(measuring.Missed());
    // A new object, so the miss noted by the first one cannot carry over; the same limit now finds
    // every text it needs and yields as many lines as the full pass.
    const TreemapLabelLayout::Measure again(metrics, &cache, true);
    EXPECT_EQ(TreemapLabelLayout::Layout(file, screen, again, lineHeight).size(), lines.size());
    EXPECT_FALSE(again.Missed());
}

} // namespace
} // namespace harkel::ui
