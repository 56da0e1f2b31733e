// Windows only: the listing and a scan of a small folder made by the test.
#include "Core/Scanning/RealFileSystem.h"

#include "Core/Platform/FileAttributesResolver.h"
#include "Core/Platform/VolumeIdResolver.h"
#include "Core/Platform/Windows/WindowsText.h"
#include "Core/Scanning/ScanSession.h"
#include "Support/ScanTestHelpers.h"
#include "Support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <windows.h>

namespace harkel::core {
namespace {

using test::TempDir;

// Gives a path as UTF-8 whatever the ANSI code page is. u8string yields char8_t, which does not
// convert to std::string, so the units are copied one by one.
std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Looks for an exact name, case included, and gives null when there is none. The pointer leads
// into the listing's own files, so the listing must outlive it.
const ListedFile* FindFile(const DirectoryListing& listing, std::string_view name)
{
    const auto& files = listing.Files();
    const auto it = std::find_if(files.begin(), files.end(),
                                 [&](const ListedFile& f) { return f.Name == name; });
    return it == files.end() ? nullptr : &*it;
}

TEST(RealFileSystemWindowsTest, ListsFilesWithTheirAllocationLinksAndTimes)
{
    const TempDir dir;
    dir.WriteFile("small.txt", "ten bytes!");
    dir.WriteFile("empty", "");
    dir.WriteFile("big.bin", std::string(100000, 'x'));
    dir.WriteFile(".hidden", "h");
    // A narrow path would pass through the ANSI code page: name it in UTF-8 explicitly.
    std::ofstream(dir.Path() / std::filesystem::path(u8"caf\u00E9 \u6F22.txt")) << "u";
    dir.MakeDir("sub/deeper");
    dir.WriteFile("linked", "two names");
    // From here on "linked" has two names, which is what makes the listing report a file id for it
    // further down.
    dir.MakeHardLink("linked", "sub/linked-too");

    const RealFileSystem fs;
    const DirectoryListing listing = fs.List(dir.PathString());
    // The listing goes one level deep: "deeper" lies inside "sub" and must not appear here.
    ASSERT_EQ(listing.Directories().size(), 1u);
    const ListedDirectory& sub = listing.Directories()[0];
    EXPECT_EQ(sub.Name, "sub");
    EXPECT_FALSE(sub.IsSymlink);
    EXPECT_EQ(sub.VolumeId, VolumeIdResolver::Resolve(dir.PathString()));
    EXPECT_TRUE(sub.FileId.has_value());

    // The five files written by name plus the one with the UTF-8 name; "linked-too" belongs to
    // "sub".
    ASSERT_EQ(listing.Files().size(), 6u);
    const ListedFile* big = FindFile(listing, "big.bin");
    ASSERT_NE(big, nullptr);
    EXPECT_GE(big->SizeBytes, 100000);
    // The margin leaves room for clusters of up to 64 KiB. With 4 KiB clusters the file takes 25
    // of them, 102400 bytes.
    EXPECT_LT(big->SizeBytes, 100000 + 65536); // allocated in clusters, not the length
    EXPECT_EQ(FindFile(listing, "empty")->SizeBytes, 0);
    EXPECT_NE(FindFile(listing, ".hidden"), nullptr);
    // The same name as bytes: U+00E9 is C3 A9 and U+6F22 is E6 BC A2, so the UTF-16 name must come
    // back as UTF-8.
    EXPECT_NE(FindFile(listing, "caf\xC3\xA9 \xE6\xBC\xA2.txt"), nullptr);
    // A file with a single name carries no id; only one with further hard links needs to be
    // recognised again.
    EXPECT_EQ(FindFile(listing, "small.txt")->FileId, std::nullopt);
    const ListedFile* linked = FindFile(listing, "linked");
    ASSERT_TRUE(linked->FileId.has_value());
    const DirectoryListing inSub = fs.List(Utf8(dir.Path() / "sub"));
    // The two names are found by separate listings of different folders, yet must lead to the same
    // id.
    EXPECT_EQ(FindFile(inSub, "linked-too")->FileId, linked->FileId);

    // Written a moment ago: within a day of now.
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    // FILETIME comes in two 32-bit halves and counts 100 ns ticks from 1601. The halves are joined
    // first, then moved to the epoch that LastModified uses.
    const auto nowTicks =
        static_cast<Ticks>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) |
                           now.dwLowDateTime) +
        Year1601Ticks;
    EXPECT_LT(std::abs(nowTicks - big->LastModified), 86400 * TicksPerSecond);

    // The same folder gives attributes with true and nothing with false, so the flag has to agree
    // with what the path is.
    const auto attributes = FileAttributesResolver::Resolve(Utf8(dir.Path() / "sub"), true);
    ASSERT_TRUE(attributes.has_value());
    EXPECT_EQ(attributes->Attributes & FileAttributesResolver::Directory,
              FileAttributesResolver::Directory);
    EXPECT_EQ(FileAttributesResolver::Resolve(Utf8(dir.Path() / "sub"), false), std::nullopt);
}

TEST(RealFileSystemWindowsTest, FailsForWhatIsNoDirectoryAndReachesLongPaths)
{
    const TempDir dir;
    dir.WriteFile("plain", "x");
    const RealFileSystem fs;
    // A missing path and a plain file must fail alike: the same error kind, and a message that
    // begins with the path just as it was passed in.
    for (const std::string& path : {Utf8(dir.Path() / "missing"), Utf8(dir.Path() / "plain")}) {
        try {
            fs.List(path);
            ADD_FAILURE() << "listed " << path;
        } catch (const FileSystemError& error) {
            EXPECT_EQ(error.ErrorKind(), FileSystemError::Kind::IoError) << error.what();
            EXPECT_TRUE(std::string(error.what()).starts_with("Cannot list '" + path + "': "));
        }
    }

    // Deeper than MAX_PATH (260 characters), made through the long form.
    std::string deep = dir.PathString();
    // Each round adds 51 characters, a backslash and 50 letters, until the path has at least 400.
    // CreateDirectoryW makes only the last folder of a path, so every level is made in turn.
    while (deep.size() < 400) {
        deep += "\\" + std::string(50, 'd');
        const std::u16string wide = WindowsText::ExtendedLengthPath(deep);
        ASSERT_TRUE(::CreateDirectoryW(reinterpret_cast<const wchar_t*>(wide.c_str()), nullptr));
    }
    const std::u16string file = WindowsText::ExtendedLengthPath(deep + "\\leaf.txt");
    const HANDLE created = ::CreateFileW(reinterpret_cast<const wchar_t*>(file.c_str()),
                                         GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    ::CloseHandle(created);
    // List gets the ordinary path, not the long form used to create the folders, so it has to cope
    // with the length itself.
    const DirectoryListing listing = fs.List(deep);
    ASSERT_EQ(listing.Files().size(), 1u);
    EXPECT_EQ(listing.Files()[0].Name, "leaf.txt");
}

// A folder listed as it was seen in its parent; one replaced by another folder since is refused.
TEST(RealFileSystemWindowsTest, RefusesAFolderSwappedAfterItsParentWasListed)
{
    const TempDir dir;
    dir.WriteFile("a/inside", "i");
    dir.WriteFile("other/secret", "s");
    const RealFileSystem fs;
    const DirectoryListing parent = fs.List(dir.PathString());
    const auto a = std::find_if(parent.Directories().begin(), parent.Directories().end(),
                                [](const ListedDirectory& d) { return d.Name == "a"; });
    ASSERT_NE(a, parent.Directories().end());
    // Both parts are needed for the identity built next, and reading an absent one would be
    // undefined.
    ASSERT_TRUE(a->VolumeId && a->FileId);
    const ExpectedDirectory expected{DirectoryIdentity{*a->VolumeId, *a->FileId}, false};
    const std::string path = Utf8(dir.Path() / "a");

    ListingBuilder same;
    // The untouched folder must pass with this identity; otherwise the refusal below would prove
    // nothing about the swap.
    fs.ListInto(path, expected, same);
    EXPECT_EQ(same.Take().Files().size(), 1u);

    // The old folder moves away first to free the name. A rename keeps a folder's id, so "a" now
    // leads to a folder with another id than the expected one.
    std::filesystem::rename(dir.Path() / "a", dir.Path() / "a-old");
    std::filesystem::rename(dir.Path() / "other", dir.Path() / "a");
    ListingBuilder swapped;
    try {
        fs.ListInto(path, expected, swapped);
        ADD_FAILURE() << "listed the folder put in its place";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.ErrorKind(), FileSystemError::Kind::IoError) << error.what();
    }
    // The refusal has to come before any entry reaches the builder, so "secret" must not be in it.
    EXPECT_TRUE(swapped.Take().Files().empty());
}

TEST(RealFileSystemWindowsTest, ScansAFolderToItsTotals)
{
    const TempDir dir;
    dir.WriteFile("a/one.txt", std::string(5000, '1'));
    dir.WriteFile("a/b/two.txt", std::string(7000, '2'));
    dir.WriteFile("c/three.txt", "3");
    dir.WriteFile("c/empty", "");
    dir.MakeDir("d");

    const auto fs = std::make_shared<RealFileSystem>();
    // Summed from the listings and not from the written lengths, because the space a file occupies
    // depends on the volume's cluster size.
    std::int64_t expectedBytes = 0;
    for (const char* folder : {"a", "a\\b", "c"}) {
        for (const ListedFile& file : fs->List(Utf8(dir.Path() / folder)).Files())
            expectedBytes += file.SizeBytes;
    }
    ScanSession session(dir.PathString(), fs, ScanOptions::Default(),
                        VolumeIdResolver::Resolve(dir.PathString()));
    const ScanResult result = test::ScanTestHelpers::Run(session);
    EXPECT_EQ(result.FinalState, ScanState::Complete);
    EXPECT_EQ(result.InaccessibleDirectoryCount, 0);
    EXPECT_EQ(result.Root->TotalItems(), 3); // the empty file occupies nothing and is not counted
    EXPECT_EQ(result.Root->TotalBytes(), expectedBytes);
    // The written lengths are 5000 + 7000 + 1 = 12001 bytes, and the occupied space may not fall
    // below that. It also keeps the comparison above from passing with two zeros.
    EXPECT_GE(expectedBytes, 12001);
    const DirectoryNode* a = result.Root->FindSubdirectory("a");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->FindSubdirectory("b"), nullptr);
    // Totals include everything below: one.txt in "a" itself and two.txt in "a/b".
    EXPECT_EQ(a->TotalItems(), 2);
    // Only direct children count, so "b" is left out, while the empty "d" is still a folder of its
    // own beside "a" and "c".
    EXPECT_EQ(result.Root->SubdirectoryCount(), 3u);
}

} // namespace
} // namespace harkel::core
