/*
 * Checks how a tile's colour follows from its depth and name. The depth picks a palette entry, and
 * the hash of the name modulo 17 moves that entry's lightness by at most 0.08 either way. The
 * tests pin the hash, the choice of entry, the shift and the lightness change one at a time, so a
 * wrong colour can be traced to its step.
 */
#include "UI/Treemap/TreemapPalette.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

TEST(TreemapPaletteTest, FnvHashOverUtf16CodeUnits)
{
    // The strings are written as UTF-8 bytes but hashed as QString's 16-bit units, so beyond ASCII
    // the results differ from a hash over the bytes.
    const std::pair<QString, std::uint32_t> cases[] = {
        {"", 0x811C9DC5u},
        {"a", 0xE40C292Cu},                               // the published FNV-1a of the byte "a"
        {"foobar", 0xBF9CF968u},                          // and of "foobar"
        {QString::fromUtf8("\xc3\xa9"), 0x6C0B6C44u},     // é: one unit below 256
        {QString::fromUtf8("\xe2\x82\xac"), 0xA93E2C4Bu}, // €: one whole 16-bit unit
        {QString::fromUtf8("\xf0\x9f\x98\x80"), 0xCB31C4B8u}, // a surrogate pair: two units
    };
    for (const auto& [text, hash] : cases)
        EXPECT_EQ(TreemapPalette::FnvHash(text), hash) << text.toStdString();
}

TEST(TreemapPaletteTest, DepthPicksTheBandAndWrapsBothWays)
{
    std::array<QColor, 8> palette;
    for (int i = 0; i < 8; ++i)
        palette[static_cast<std::size_t>(i)] = QColor::fromHsl(i * 40, 160, 110);
    // "n16" hashes to 8 modulo 17: no lightness change, so the band colour itself.
    const QString unchanged = "n16";
    // Keeps the exact comparisons below about the band alone: with any other remainder they would
    // fail because of the lightness.
    ASSERT_EQ(TreemapPalette::FnvHash(unchanged) % 17, 8u);

    // Negative depths need more than the % operator: -9 % 8 is -1 in C++, and only adding 8 gives
    // band 7.
    const std::pair<int, std::size_t> cases[] = {{0, 0},  {7, 7},  {8, 0}, {9, 1},
                                                 {-1, 7}, {-8, 0}, {-9, 7}};
    for (const auto& [depth, band] : cases)
        EXPECT_EQ(TreemapPalette::Resolve(depth, unchanged, palette).rgba(), palette[band].rgba())
            << depth;
}

TEST(TreemapPaletteTest, NameMovesLightnessByOneOfSeventeenSteps)
{
    // With a single entry each depth picks the same colour, so only the name can make a
    // difference.
    const std::array<QColor, 1> palette{QColor::fromHslF(0.6f, 0.5f, 0.5f)};
    for (int i = 0; i < 200; ++i) {
        const QString name = "item" + QString::number(i);
        // Remainders 0..16 become steps -8..8; a remainder of 11 gives step 3 and a lightness of
        // 0.53.
        const int step = static_cast<int>(TreemapPalette::FnvHash(name) % 17) - 8;
        const QColor colour = TreemapPalette::Resolve(3, name, palette);
        // One step is 0.01, so a tolerance of 0.004 absorbs colour rounding without letting a
        // neighbouring step pass.
        EXPECT_NEAR(colour.lightnessF(), 0.5 + step / 100.0, 0.004) << i;
        EXPECT_EQ(colour.alpha(), 255);
    }
}

TEST(TreemapPaletteTest, EmptyPaletteGivesGrey)
{
    // An empty palette has no size to wrap the depth by, so a fixed opaque grey comes back
    // whatever the depth.
    for (const int depth : {0, 5, -2})
        EXPECT_EQ(TreemapPalette::Resolve(depth, u"anything", {}).rgba(), 0xFF808080u);
}

TEST(TreemapPaletteTest, AdjustLightnessKeepsHueSaturationAndAlpha)
{
    EXPECT_EQ(TreemapPalette::AdjustLightness(Qt::white, 0.08).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(TreemapPalette::AdjustLightness(Qt::black, -0.08).rgba(), 0xFF000000u);
    // The lightness of this grey is about 0.502, so adding 0.5 passes 1 and is held there, which
    // is white.
    EXPECT_EQ(TreemapPalette::AdjustLightness(QColor(0x80, 0x80, 0x80), 0.5).rgba(), 0xFFFFFFFFu);

    const QColor base = QColor::fromHslF(0.3f, 0.7f, 0.4f, 0.5f);
    const QColor lighter = TreemapPalette::AdjustLightness(base, 0.15);
    EXPECT_NEAR(lighter.hslHueF(), base.hslHueF(), 0.005);
    EXPECT_NEAR(lighter.hslSaturationF(), base.hslSaturationF(), 0.01);
    EXPECT_NEAR(lighter.lightnessF(), 0.55, 0.004);
    EXPECT_NEAR(lighter.alphaF(), 0.5, 0.003);

    // No change is no change, for every 8-bit channel value.
    for (int v = 0; v < 256; v += 15) {
        const QColor colour(v, 255 - v, (v * 7) % 256);
        EXPECT_EQ(TreemapPalette::AdjustLightness(colour, 0).rgba(), colour.rgba()) << v;
    }
}

} // namespace
} // namespace harkel::ui
