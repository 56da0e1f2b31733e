/*
 * Checks the scale factor of each density preset and the conversion between presets and their text
 * form.
 */
#include "UI/Theming/DensityPreset.h"

#include "Support/Qt/QtPrinting.h"

#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

TEST(DensityPresetTest, ScaleOfEveryValue)
{
    EXPECT_EQ(Scale(DensityPreset::Compact), 0.6);
    EXPECT_EQ(Scale(DensityPreset::Comfortable), 1.0);
    EXPECT_EQ(Scale(DensityPreset::Spacious), 1.4);
    // Numbers without an enumerator can reach Scale, since parsing "7" succeeds; they scale like
    // Comfortable.
    EXPECT_EQ(Scale(static_cast<DensityPreset>(7)), 1.0);
    EXPECT_EQ(Scale(static_cast<DensityPreset>(-1)), 1.0);
}

TEST(DensityPresetTest, ParsesNamesInAnyCaseAndNumbers)
{
    // Blanks around a name and its letter case do not matter. A whole number is taken as it is,
    // even without a preset of that value, but 99999999999 exceeds a 32-bit int and fails.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"Compact", 0},
        {"comfortable", 1},
        {" SPACIOUS ", 2},
        {"2", 2},
        {"7", 7},
        {"-1", -1},
        {"", std::nullopt},
        {"Cozy", std::nullopt},
        {"1.5", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<DensityPreset> parsed = ParseDensityPreset(text);
        ASSERT_EQ(parsed.has_value(), expected.has_value()) << text;
        if (expected) {
            EXPECT_EQ(static_cast<int>(*parsed), *expected) << text;
        }
    }
    EXPECT_EQ(DensityPresetName(DensityPreset::Spacious), "Spacious");
    EXPECT_EQ(DensityPresetName(static_cast<DensityPreset>(7)), "7");
}

} // namespace
} // namespace harkel::ui
