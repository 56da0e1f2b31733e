/*
 * Checks how the text of a theme entry becomes a colour, a number, a thickness, a corner radius or
 * a font family. Most cases go through Try, which turns the ThemeException of a rejected text into
 * nullopt, so that good and bad texts can be compared in the same way.
 */
#include "UI/Theming/ResourceValueParser.h"

#include "Support/Qt/QtPrinting.h"
#include "UI/Theming/ThemeException.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

// T is deduced from the std::function, which a plain function pointer would not allow, so the
// tests first store the parser in a typed variable. Exceptions other than ThemeException pass
// through and fail the test.
template <typename T>
std::optional<T> Try(const std::function<T(const QString&)>& parse, const QString& text)
{
    try {
        return parse(text);
    } catch (const ThemeException&) {
        return std::nullopt;
    }
}

TEST(ResourceValueParserTest, Colors)
{
    const std::function<QColor(const QString&)> parse = &ResourceValueParser::ParseColor;
    EXPECT_EQ(Try(parse, "#1a1a1a"), QColor(0x1a, 0x1a, 0x1a));
    // With eight or four digits the alpha value comes first: 80 is alpha 128 before FF0000. In the
    // short forms each digit is doubled, so #8f0a has alpha 88 and the colour ff00aa.
    EXPECT_EQ(Try(parse, "#80FF0000"), QColor(255, 0, 0, 128));
    EXPECT_EQ(Try(parse, "#f0a"), QColor(0xff, 0x00, 0xaa));
    EXPECT_EQ(Try(parse, "#8f0a"), QColor(0xff, 0x00, 0xaa, 0x88));
    EXPECT_EQ(Try(parse, "CornflowerBlue"), QColor(100, 149, 237));
    EXPECT_EQ(Try(parse, "red"), QColor(255, 0, 0));
    for (const char* bad : {"#12345", "#1234567", "#ggg", "1a1a1a", "", " #fff", "light blue", "#"})
        EXPECT_EQ(Try(parse, bad), std::nullopt) << bad;

    // Try drops the message, so its wording is checked here directly.
    try {
        ResourceValueParser::ParseColor("#12345");
        FAIL();
    } catch (const ThemeException& e) {
        EXPECT_EQ(e.Message(), "'#12345' is not a valid color.");
    }
}

TEST(ResourceValueParserTest, NumbersInTheInvariantFormWithGroupSeparators)
{
    const std::function<double(const QString&)> parse = &ResourceValueParser::ParseNumber;
    // Commas after the first digit are skipped wherever they stand, not only between groups of
    // three, so "0,5" is 5 and not one half.
    const std::pair<const char*, double> good[] = {
        {"14", 14},
        {"-2.5", -2.5},
        {"+3", 3},
        {"1,000.5", 1000.5},
        {"0,5", 5},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"2.5E-1", 0.25},
        {" 7 ", 7},
        {"1,234,567", 1234567},
    };
    for (const auto& [text, value] : good)
        EXPECT_EQ(Try(parse, text), value) << text;
    // A number too large for a double is not an error but becomes infinity.
    EXPECT_EQ(Try(parse, "1e400"), std::numeric_limits<double>::infinity());
    for (const char* bad : {"", ",5", "1.2.3", "1e", "abc", "0x10", "1 2", "NaN", "--1", "5,5.5.5"})
        EXPECT_EQ(Try(parse, bad), std::nullopt) << bad;
}

TEST(ResourceValueParserTest, ThicknessesAndCornerRadiiTakeOneTwoOrFourNumbers)
{
    const std::function<Thickness(const QString&)> thickness = &ResourceValueParser::ParseThickness;
    EXPECT_EQ(Try(thickness, "8"), (Thickness{8, 8, 8, 8}));
    // Two numbers are repeated in turn, so "10,4" gives 10, 4, 10, 4. A corner radius differs:
    // there "4,2" gives 4 to the first two corners and 2 to the last two.
    EXPECT_EQ(Try(thickness, "10,4"), (Thickness{10, 4, 10, 4}));
    EXPECT_EQ(Try(thickness, "10 4"), (Thickness{10, 4, 10, 4}));
    EXPECT_EQ(Try(thickness, "1, 2 ,3,4.5"), (Thickness{1, 2, 3, 4.5}));
    for (const char* bad : {"", "1,2,3", "1,,2", "1,2,3,4,5", "a", "1;2"})
        EXPECT_EQ(Try(thickness, bad), std::nullopt) << bad;

    const std::function<CornerRadius(const QString&)> radius =
        &ResourceValueParser::ParseCornerRadius;
    EXPECT_EQ(Try(radius, "4"), (CornerRadius{4, 4, 4, 4}));
    EXPECT_EQ(Try(radius, "4,2"), (CornerRadius{4, 4, 2, 2}));
    EXPECT_EQ(Try(radius, "1 2 3 4"), (CornerRadius{1, 2, 3, 4}));
    EXPECT_EQ(Try(radius, "1,2,3"), std::nullopt);
}

TEST(ResourceValueParserTest, FontFamiliesAreListsOfNamesWithOptionalSources)
{
    const std::function<FontFamily(const QString&)> parse = &ResourceValueParser::ParseFontFamily;
    // The source before the # is dropped and only the family name is kept; a source with no name
    // after it is rejected below.
    EXPECT_EQ(Try(parse, "fonts:Inter#Inter"), FontFamily{{"Inter"}});
    EXPECT_EQ(Try(parse, "Cascadia Mono,Consolas,DejaVu Sans Mono,monospace"),
              (FontFamily{{"Cascadia Mono", "Consolas", "DejaVu Sans Mono", "monospace"}}));
    for (const char* bad : {"", "A,,B", "fonts:Inter#", "Mono,"})
        EXPECT_EQ(Try(parse, bad), std::nullopt) << bad;
}

} // namespace
} // namespace harkel::ui
