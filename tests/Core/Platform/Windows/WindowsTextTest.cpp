/*
 * Checks the conversions between UTF-8 and UTF-16, the extended-length path form, the comparison
 * that ignores case, and the making of absolute paths. The current directory is passed in as text,
 * so the expected results do not depend on where the test runs.
 */
#include "Core/Platform/Windows/WindowsText.h"

#include "Core/Platform/PathSafety.h"

#include <gtest/gtest.h>

namespace harkel::core {
namespace {

TEST(WindowsTextTest, NamesSurviveTheTripThroughUtf8)
{
    // Windows file names may hold unpaired surrogates, so these must come back unchanged;
    // otherwise the converted name would no longer find its file.
    const std::u16string names[] = {
        u"plain.txt",
        u"Gr\u00FC\u00DFe \u6F22\u5B57",
        u"emoji \U0001F600",
        std::u16string(u"lone ") + char16_t(0xD800) + u" high",
        std::u16string(u"lone low ") + char16_t(0xDC01),
        std::u16string(1, char16_t(0xDBFF)) + char16_t(0xD800), // two high halves in a row
    };
    for (const std::u16string& name : names)
        EXPECT_EQ(WindowsText::ToUtf16(WindowsText::ToUtf8(name)), name);
    EXPECT_EQ(WindowsText::ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // The other direction is lossy: a byte that is not UTF-8 becomes U+FFFD.
    EXPECT_EQ(WindowsText::ToUtf16("bad \xFF byte"), u"bad \uFFFD byte");
}

TEST(WindowsTextTest, LongPathFormAndCaselessComparison)
{
    // Paths that already have a "\\?\" or "\\.\" prefix stay as they are, and a relative one only
    // has its slashes turned.
    const struct
    {
        std::string In;
        std::u16string Out;
    } paths[] = {
        {"C:\\Users/ann", u"\\\\?\\C:\\Users\\ann"},
        {"C:/", u"\\\\?\\C:\\"},
        {"\\\\server\\share\\x", u"\\\\?\\UNC\\server\\share\\x"},
        {"\\\\?\\C:\\x", u"\\\\?\\C:\\x"},
        {"\\\\.\\PhysicalDrive0", u"\\\\.\\PhysicalDrive0"},
        {"relative/x", u"relative\\x"},
    };
    for (const auto& c : paths)
        EXPECT_EQ(WindowsText::ExtendedLengthPath(c.In), c.Out) << c.In;

    // The prefix differs in case outside ASCII as well. The next line shows that a text shorter
    // than the prefix does not match.
    EXPECT_TRUE(WindowsText::StartsWithIgnoreCase("C:\\\xC3\x9C\x62\\x", "c:\\\xC3\xBC"));
    EXPECT_FALSE(WindowsText::StartsWithIgnoreCase("C:\\", "C:\\x"));
    EXPECT_LT(WindowsText::CompareIgnoreCase("a:\\x", "B:\\"), 0);
    EXPECT_EQ(WindowsText::CompareIgnoreCase("C:\\DATA", "c:\\data"), 0);
}

TEST(WindowsTextTest, WindowsPathsAreMadeAbsoluteWithTheirRoots)
{
    // Surplus '..' components stop at the root. "d:sub" names the current directory's drive and
    // continues from there, while "E:sub" is on another drive and starts at its root.
    const struct
    {
        std::string In;
        std::string Absolute;
        std::string Root;
    } cases[] = {
        {"C:\\a\\.\\b\\..\\c\\", "C:\\a\\c", "C:\\"},
        {"c:/x//y", "c:\\x\\y", "c:\\"},
        {"C:\\..\\..", "C:\\", "C:\\"},
        {"file.txt", "D:\\Work\\file.txt", "D:\\"},
        {"..\\..\\..", "D:\\", "D:\\"},
        {"\\top", "D:\\top", "D:\\"},
        {"d:sub", "D:\\Work\\sub", "D:\\"},
        {"E:sub", "E:\\sub", "E:\\"},
        {"\\\\srv\\share\\a\\..", "\\\\srv\\share", "\\\\srv\\share"},
        {"\\\\?\\UNC\\srv\\share\\x", "\\\\?\\UNC\\srv\\share\\x", "\\\\?\\UNC\\srv\\share"},
        {"\\\\?\\C:\\x\\.", "\\\\?\\C:\\x\\.", "\\\\?\\C:\\"}, // taken as it stands
    };
    for (const auto& c : cases) {
        std::string root;
        EXPECT_EQ(PathSafety::NormalizeAbsoluteOnWindows(c.In, "D:\\Work", root), c.Absolute)
            << c.In;
        EXPECT_EQ(root, c.Root) << c.In;
    }
    std::string root;
    // The explicit length keeps the embedded null character in the string.
    EXPECT_THROW(PathSafety::NormalizeAbsoluteOnWindows(std::string("a\0b", 3), "D:\\", root),
                 std::invalid_argument);
    EXPECT_THROW(PathSafety::NormalizeAbsoluteOnWindows("x", "", root), std::invalid_argument);
}

} // namespace
} // namespace harkel::core
