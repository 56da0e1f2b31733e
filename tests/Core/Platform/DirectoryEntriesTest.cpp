/*
 * Lists a real temporary folder and checks which names come back as regular files and which paths
 * count as folders. Links are judged by what they lead to, and a missing path gives an empty list
 * or false.
 */
#include "Core/Platform/DirectoryEntries.h"

#include "Support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace harkel::core {
namespace {

TEST(DirectoryEntriesTest, ListsTheRegularFilesOfAFolderAndTellsFoldersApart)
{
    test::TempDir dir;
    dir.WriteFile("b.axaml", "x");
    dir.WriteFile("a", "");
    // This also creates "inner". Neither the folder nor "deeper" may be listed, since the listing
    // does not descend.
    dir.WriteFile("inner/deeper", "x");
#if !defined(_WIN32)
    dir.MakeSymlink("a", "link-to-file");
    dir.MakeSymlink("inner", "link-to-folder");
    dir.MakeSymlink("nowhere", "dangling");
    dir.WriteFile(std::string("caf\xe9", 4), ""); // not UTF-8: listed as its bytes
#endif

    std::vector<std::string> names = DirectoryEntries::RegularFileNames(test::Utf8Path(dir.Path()));
    // A file system returns entries in no fixed order, so they are sorted before comparing. The
    // dangling link is absent because it leads to no file.
    std::sort(names.begin(), names.end());
#if defined(_WIN32)
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b.axaml"}));
#else
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b.axaml", std::string("caf\xe9", 4),
                                               "link-to-file"}));
#endif
    EXPECT_TRUE(DirectoryEntries::RegularFileNames(test::Utf8Path(dir.Path() / "missing")).empty());

    EXPECT_TRUE(DirectoryEntries::IsDirectory(test::Utf8Path(dir.Path() / "inner")));
    EXPECT_FALSE(DirectoryEntries::IsDirectory(test::Utf8Path(dir.Path() / "a")));
    EXPECT_FALSE(DirectoryEntries::IsDirectory(test::Utf8Path(dir.Path() / "missing")));
#if !defined(_WIN32)
    EXPECT_TRUE(DirectoryEntries::IsDirectory(test::Utf8Path(dir.Path() / "link-to-folder")));
#endif
}

} // namespace
} // namespace harkel::core
