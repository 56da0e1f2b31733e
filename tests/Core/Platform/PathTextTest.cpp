#include "Core/Platform/PathText.h"

#include <gtest/gtest.h>
#include <string>

namespace harkel::core {
namespace {

TEST(PathTextTest, QuotesPathsUpToTheSystemLimitWholeAndShortensLongerOnes)
{
    const std::string limit(PathText::MaxQuotedBytes, 'p');
    EXPECT_EQ(PathText::ForMessage(limit), limit);
    EXPECT_EQ(PathText::ForMessage(""), "");

    const std::string head(PathText::KeptBytes, 'h');
    const std::string tail(PathText::KeptBytes, 't');
    const std::string longPath = head + std::string(5000, 'm') + tail;
    const std::string shortened = PathText::ForMessage(longPath);
    EXPECT_EQ(shortened, head + "\u2026" + tail);
    EXPECT_EQ(PathText::ForMessage(shortened), shortened) << "shortened twice";

    // A two-byte character across either cut stays whole on the side that keeps its first byte.
    const std::string e = "\u00e9";
    const std::string multi = std::string(PathText::KeptBytes - 1, 'h') + e +
                              std::string(5000, 'm') + e +
                              std::string(PathText::KeptBytes - 1, 't');
    EXPECT_EQ(PathText::ForMessage(multi), std::string(PathText::KeptBytes - 1, 'h') + "\u2026" +
                                               std::string(PathText::KeptBytes - 1, 't'));
}

TEST(PathTextTest, BlankMeansEveryCharacterIsUnicodeWhiteSpace)
{
    const struct
    {
        std::string text;
        bool blank;
    } cases[] = {
        {"", true},
        {" \t\n\v\f\r", true},
        {"\u3000", true},
        {"\u00A0", true},
        {"\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u0085", true},
        {"\u3000x", false},
        {"\u200B", false},   // zero-width space is not white space
        {"\xA0", false},     // a lone byte that is not UTF-8
        {"\xC2", false},     // a cut-off sequence
        {"\xC0\xA0", false}, // an overlong form of a blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathText::IsBlank(c.text), c.blank) << testing::PrintToString(c.text);
}

} // namespace
} // namespace harkel::core
