/*
 * Checks the calls that open a file for appending, write to it, close it and make folders. The
 * Append helper runs the first three in order, and the tests then look at what is on disk.
 */
#include "Core/Platform/AppendOnlyFile.h"

#include "Support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace harkel::core {
namespace {

namespace fs = std::filesystem;

// The descriptor OpenForAppend gives for the path; when there is one, text is appended and it
// is closed.
int Append(const fs::path& path, std::string_view text)
{
    const int fd = AppendOnlyFile::OpenForAppend(test::Utf8Path(path).c_str());
    if (fd >= 0) {
        EXPECT_TRUE(AppendOnlyFile::WriteAll(fd, text.data(), text.size()));
        EXPECT_TRUE(AppendOnlyFile::Close(fd));
    }
    // The descriptor is closed by now, so callers may only test whether it was negative.
    return fd;
}

TEST(AppendOnlyFileTest, AppendsToARegularFileOnly)
{
    test::TempDir dir;
    const fs::path log = dir.Path() / "log";
    // The log does not exist yet; opening it for append creates it.
    EXPECT_GE(Append(log, "one\n"), 0);
    EXPECT_GE(Append(log, "two\n"), 0);
    EXPECT_EQ(test::ReadWholeFile(log), "one\ntwo\n");

    EXPECT_EQ(Append(dir.MakeDir("folder"), "x"), -1);
}

TEST(AppendOnlyFileTest, NeverAppendsThroughALink)
{
    test::TempDir dir;
    const fs::path log = dir.WriteFile("log", "one\ntwo\n");
    std::error_code error;
    fs::create_symlink(log, dir.Path() / "link", error);
    if (error)
        GTEST_SKIP() << "this system makes no symbolic links here: " << error.message();
    // The throwing overload will do here, since the link above showed that links can be made.
    fs::create_symlink(dir.Path() / "missing", dir.Path() / "dangling");
    EXPECT_EQ(Append(dir.Path() / "link", "through the link\n"), -1);
    EXPECT_EQ(Append(dir.Path() / "dangling", "through the link\n"), -1);
    EXPECT_EQ(test::ReadWholeFile(log), "one\ntwo\n");
    // A refused open through a dangling link must not create the file it points to either.
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));
}

TEST(AppendOnlyFileTest, MakesAFolderWithItsMissingParents)
{
    test::TempDir dir;
    const fs::path folder = dir.Path() / "local" / "share" / "Harkel";
    AppendOnlyFile::MakeFolders(test::Utf8Path(folder).c_str());
    EXPECT_TRUE(fs::is_directory(folder));
    AppendOnlyFile::MakeFolders(test::Utf8Path(folder).c_str()); // there already
    EXPECT_TRUE(fs::is_directory(folder));

    // A path longer than the system takes (in folders of names it does take) makes nothing.
    fs::path tooLong = dir.Path();
    // 25 names of 200 characters make over 5000 in all, while each name alone is acceptable.
    for (int level = 0; level < 25; ++level)
        tooLong /= std::string(200, static_cast<char>('a' + level));
    AppendOnlyFile::MakeFolders(test::Utf8Path(tooLong).c_str());
    // Even the first level is absent, so no part of the path was made before the failure.
    EXPECT_FALSE(fs::exists(dir.Path() / std::string(200, 'a')));
}

} // namespace
} // namespace harkel::core
