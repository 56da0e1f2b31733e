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

// A NUL would end the message early, a line break or a reordering mark would disguise the path.
TEST(PathTextTest, WritesControlCharactersOut)
{
    const struct
    {
        std::string path;
        std::string shown;
    } cases[] = {
        {std::string("/tmp/a\0b", 8), "/tmp/a\\x00b"},
        {"/tmp/a\tb\nc\rd", "/tmp/a\\tb\\nc\\rd"},
        {"/tmp/\x1B[31m\x7F", "/tmp/\\x1B[31m\\x7F"},
        {"/tmp/\u0085\u009F", "/tmp/\\u0085\\u009F"},
        {"/tmp/\u202Egnp.exe\u2066\u200F", "/tmp/\\u202Egnp.exe\\u2066\\u200F"},
        {"/tmp/caf\u00e9 \u00A0\u2026\\x", "/tmp/caf\u00e9 \u00A0\u2026\\x"},
        {"/tmp/\xFF\xC2", "/tmp/\xFF\xC2"}, // not UTF-8: left alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathText::ForMessage(c.path), c.shown) << testing::PrintToString(c.path);

    // The escapes come after the cut, so they are never cut in two.
    const std::string longPath = "/\n" + std::string(5000, 'm') + "\n";
    EXPECT_EQ(PathText::ForMessage(longPath),
              "/\\n" + std::string(PathText::KeptBytes - 2, 'm') + "\u2026" +
                  std::string(PathText::KeptBytes - 1, 'm') + "\\n");
}

// A desktop tool names the path twice, once as a percent-encoded URI: both become the quoted
// path, so a long path is shortened and a control character in it written out.
TEST(PathTextTest, QuotesThePathInAToolReportAsItQuotesPaths)
{
    const std::string path = "/tmp/d\u00e9 r/a:b\tc%";
    const std::string uri = "file:///tmp/d%C3%A9%20r/a:b%09c%25";
    const std::string quoted = "/tmp/d\u00e9 r/a:b\\tc%";
    const struct
    {
        std::string report;
        std::string shown;
    } cases[] = {
        {"gio: " + uri + ": Error trashing file " + path + ": Permission denied",
         "gio: " + quoted + ": Error trashing file " + quoted + ": Permission denied"},
        {"see file://localhost/tmp/d%c3%a9%20r/a%3Ab%09c%25", "see " + quoted},
        {"other file:///tmp/x: and file:// and line\n\ttwo\x01",
         "other file:///tmp/x: and file:// and line\n\ttwo\\x01"},
        {"bad file:///tmp/d%C3%A9%20r/a:b%0", "bad file:///tmp/d%C3%A9%20r/a:b%0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathText::ToolReportForMessage(c.report, path), c.shown) << c.report;

    // About 16 KB for a path of 4 KB and more: the path is shortened in both places.
    std::string longPath = "/tmp";
    std::string longUri = "file:///tmp";
    while (longPath.size() <= 5000) {
        longPath += "/\u00e9 " + std::string(100, 'd');
        longUri += "/%C3%A9%20" + std::string(100, 'd');
    }
    const std::string report =
        "gio: " + longUri + ": Error trashing file " + longPath + ": Permission denied";
    const std::string shown = PathText::ToolReportForMessage(report, longPath);
    const std::string shortened = PathText::ForMessage(longPath);
    EXPECT_EQ(shown,
              "gio: " + shortened + ": Error trashing file " + shortened + ": Permission denied");
    EXPECT_LT(shown.size(), 1000u);

    // A report that is long for other reasons is cut like a path.
    const std::string noise(20000, 'n');
    EXPECT_EQ(PathText::ToolReportForMessage(noise, path), PathText::ForMessage(noise));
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
