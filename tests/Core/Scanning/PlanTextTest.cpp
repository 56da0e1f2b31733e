#include "Core/Scanning/PlanText.h"

#include <gtest/gtest.h>

namespace harkel::core {
namespace {

TEST(PlanTextTest, UpperCasesEachCodeUnitBySimpleMapping)
{
    const struct
    {
        char16_t unit;
        char16_t upper;
    } cases[] = {
        // clang-format off
        {u'a', u'A'}, {u'Z', u'Z'}, {u'1', u'1'},
        {u'\u00E9', u'\u00C9'}, // é
        {u'\u00FF', u'\u0178'}, // ÿ: capital in another block
        {u'\u00B5', u'\u039C'}, // micro sign: Greek capital mu
        {u'\u01C6', u'\u01C4'}, {u'\u01C5', u'\u01C4'}, // dž, title-case Dž
        {u'\u0250', u'\u2C6F'}, // ɐ: a longer UTF-8 form
        {u'\u03C9', u'\u03A9'}, {u'\u0451', u'\u0401'}, {u'\uFF41', u'\uFF21'},
        {u'\u00DF', u'\u00DF'}, // ß: no single-unit capital
        {u'\u0131', u'\u0131'}, // dotless i stays apart from I
        {u'\u017F', u'\u017F'}, // long s stays apart from S
        {u'\u1E9E', u'\u1E9E'}, {0xD801, 0xD801}, {0xDC28, 0xDC28}, {u'\uFFFF', u'\uFFFF'},
        // clang-format on
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlanText::ToUpper(c.unit), c.upper) << std::hex << int(c.unit);
}

TEST(PlanTextTest, AppendUpperKeepsWhatHasNoCapital)
{
    std::string out;
    // a, ɐ, U+10428 (outside the basic plane: unchanged), an invalid byte, é
    PlanText::AppendUpper("a\xC9\x90\xF0\x90\x90\xA8\xFF\xC3\xA9", out);
    EXPECT_EQ(out, "A\xE2\xB1\xAF\xF0\x90\x90\xA8\xFF\xC3\x89");
}

TEST(PlanTextTest, ComparesIgnoringCase)
{
    EXPECT_EQ(PlanText::CompareIgnoreCase("abc", "ABC"), 0);
    EXPECT_EQ(PlanText::CompareIgnoreCase("\xC3\xA9", "\xC3\x89"), 0);
    EXPECT_LT(PlanText::CompareIgnoreCase("ab", "ABC"), 0);
    EXPECT_GT(PlanText::CompareIgnoreCase("b", "A"), 0);
    EXPECT_LT(PlanText::CompareIgnoreCase("Z", "_"), 0); // compared upper-cased
}

} // namespace
} // namespace harkel::core
