/*
 * Tests the check that a path must pass before it is deleted, and the lexical normalization
 * offered next to it. A refusal arrives as a PlatformShellException, which the helper Refusal
 * turns into its text so that tables of paths can be compared with exact messages. A path that
 * resolves to the root gets the root message even when it also contains "..", while other paths
 * with such a component get a message of their own.
 */
#include "Core/Platform/PathSafety.h"

#include "Core/Platform/PathText.h"
#include "Core/Platform/PlatformShellException.h"
#include "Support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace harkel::core {
namespace {

// Empty when the path passes. Only PlatformShellException is caught, so an exception of another
// type escapes and fails the test.
std::optional<std::string> Refusal(const std::string& path)
{
    try {
        PathSafety::EnsureSafeToDelete(path);
        return std::nullopt;
    } catch (const PlatformShellException& e) {
        return std::string(e.what());
    }
}

// The message quotes the path as the caller spelled it, so "/tmp/.." appears in it and not the "/"
// it resolves to.
std::string RootMessage(const std::string& path)
{
    return "Refusing to delete: path '" + path + "' resolves to a filesystem root.";
}

TEST(PathSafetyTest, RefusesEmptyPathsAndEverySpellingOfTheRoot)
{
    // Relative, so it reaches the root only if the working directory is no deeper than the number
    // of ".." here. Surplus ones do no harm, since the parent of the root is the root.
    const std::string upToRoot = "../../../../../../../../../../../../../../../../../../..";
    for (const std::string& path :
         std::vector<std::string>{"/", "/.", "//", "///", "/tmp/..", "/tmp/../..", "/./tmp/../",
                                  upToRoot, upToRoot + "/"})
        EXPECT_EQ(Refusal(path), RootMessage(path)) << path;

    // Unicode blanks too: the ideographic space, the no-break space and the other separators.
    for (const std::string& path : std::vector<std::string>{"", "   ", "\t\r\n", "\u3000",
                                                            "\u00A0\u00A0", " \u2028\u205F\u0085"})
        EXPECT_EQ(Refusal(path), "Refusing to delete: path is empty.") << "'" << path << "'";

    // The explicit length of 8 keeps the NUL and the "b" after it; built from the literal alone,
    // the string would end at "/tmp/a".
    const std::string withNul("/tmp/a\0b", 8);
    try {
        PathSafety::EnsureSafeToDelete(withNul);
        ADD_FAILURE() << "a path with a NUL character passed";
    } catch (const PlatformShellException& e) {
        // Written out, so that it does not end the message early.
        EXPECT_STREQ(e.what(), "Refusing to delete: path '/tmp/a\\x00b' is not a valid "
                               "filesystem path: Null character in path.");
        // The inner handler checks the text and throws again, so that EXPECT_THROW still sees the
        // exception and can check its type.
        EXPECT_THROW(
            try { std::rethrow_exception(e.Inner()); } catch (const std::invalid_argument& inner) {
                EXPECT_STREQ(inner.what(), "Null character in path.");
                throw;
            },
            std::invalid_argument);
    }

    // These pass: "/a/..." and "..b" contain dots but no component that is exactly "..", and a
    // path need not exist.
    for (const std::string& path : std::vector<std::string>{"/tmp", "/tmp/", "relative/file",
                                                            "/no/such", "\u3000x", "/a/...", "..b"})
        EXPECT_EQ(Refusal(path), std::nullopt) << path;
}

// The lexical form drops "l/.." while the kernel follows l when it is a link: such a path is
// refused whole, whatever it would reach.
TEST(PathSafetyTest, RefusesParentComponentsThatDoNotReachTheRoot)
{
    // "/tmp/../tmp/x" is refused although it normalizes to the harmless-looking "/tmp/x".
    for (const std::string& path :
         std::vector<std::string>{"/tmp/x/..", "/tmp/l/../victim", "../x", "a/..", "/tmp/../tmp/x"})
        EXPECT_EQ(Refusal(path), "Refusing to delete: path '" + path + "' has a '..' component.")
            << path;
}

TEST(PathSafetyTest, ReturnsTheAbsolutePathItChecked)
{
    EXPECT_EQ(PathSafety::EnsureSafeToDelete("/tmp//a/./b/"), "/tmp/a/b");
    EXPECT_EQ(PathSafety::EnsureSafeToDelete("x/y"),
              (std::filesystem::current_path() / "x/y").string());
}

TEST(PathSafetyTest, ShortensAPathOverTheSystemLimitInItsMessage)
{
    // 1 + 3000 + 4 + 3000 = 6005 bytes, above the 4096 of PATH_MAX on Linux. The ".." makes the
    // path fail, so there is a message to measure.
    const std::string path = "/" + std::string(3000, 'a') + "/../" + std::string(3000, 'z');
    const auto message = Refusal(path);
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "Refusing to delete: path '" + PathText::ForMessage(path) +
                            "' has a '..' component.");
    EXPECT_LT(message->size(), 500u);
}

TEST(PathSafetyTest, RefusesPathsThatReachTheRootThroughALink)
{
    test::TempDir dir;
    const auto link = dir.Path() / "rootlink";
    std::filesystem::create_directory_symlink("/", link);

    // Deleting a link removes the link and not its target, so its bare name passes. With "/." or
    // "/tmp/.." behind it the kernel follows the link and ends at the root, which a purely lexical
    // check would miss: it reduces both to the link's own path.
    EXPECT_EQ(Refusal(link.string()), std::nullopt) << "the link itself may go";
    for (const std::string& path :
         std::vector<std::string>{link.string() + "/.", link.string() + "/tmp/.."})
        EXPECT_EQ(Refusal(path), RootMessage(path)) << path;
}

TEST(PathSafetyTest, NormalizesLexically)
{
    const struct
    {
        const char* path;
        const char* normalized;
    } cases[] = {
        {"/", "/"},     {"//a//b/", "/a/b"}, {"/a/./b/../c", "/a/c"}, {"/../a", "/a"},
        {"/a/..", "/"}, {"/a/b/.", "/a/b"},  {"/a/...", "/a/..."},    {"/-rf", "/-rf"},
    };
    // Parents are resolved in the text alone: "/a/./b/../c" drops "." and then "b/..", leaving
    // "/a/c". At the root ".." has no effect, so "/../a" gives "/a".
    for (const auto& c : cases)
        EXPECT_EQ(PathSafety::NormalizeAbsolute(c.path), c.normalized) << c.path;
    EXPECT_EQ(PathSafety::NormalizeAbsolute("x/y"),
              (std::filesystem::current_path() / "x/y").string());
}

} // namespace
} // namespace harkel::core
