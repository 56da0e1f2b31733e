/*
 * Puts five paths, from a four-byte file to a missing one, through both Read and Open of
 * RegularFile under one limit and checks that the two accept and refuse the same ones.
 */
#include "Core/Platform/RegularFile.h"

#include "Support/TempDir.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace harkel::core {
namespace {

// The refusal text expected for "over" names 1 MiB, so this value and that text change together.
constexpr std::int64_t Limit = 1024 * 1024;

// Runs on every system; the FIFO, device and link cases are in the Linux program's own test.
TEST(RegularFileTest, ReadsAndOpensOnlyRegularFilesUpToTheLimit)
{
    test::TempDir dir;
    dir.WriteFile("small", "text");
    dir.WriteFile("limit", std::string(Limit, 'x'));
    dir.WriteFile("over", std::string(Limit + 1, 'x'));
    dir.MakeDir("folder");

    const struct
    {
        const char* name;
        std::int64_t size; // read, or -1
        RegularFile::Refusal refusal;
        const char* error; // null: the system's text
    } cases[] = {
        {"small", 4, RegularFile::Refusal::None, ""},
        {"limit", Limit, RegularFile::Refusal::None, ""},
        {"over", -1, RegularFile::Refusal::TooLarge, "The file is larger than 1 MiB"},
        {"folder", -1, RegularFile::Refusal::NotRegular, "Not a regular file"},
        {"missing", -1, RegularFile::Refusal::SystemError, nullptr},
    };
    for (const auto& c : cases) {
        const std::string path = test::Utf8Path(dir.Path() / c.name);
        // Nine characters, the 9u compared below: a refused read must leave bytes at its old
        // length. The error text must change in either case, to an empty string on success.
        std::string bytes = "untouched";
        std::string error = "untouched";
        const bool read = RegularFile::Read(path, Limit, bytes, error);
        EXPECT_EQ(read, c.size >= 0) << c.name;
        if (c.error)
            EXPECT_EQ(error, c.error) << c.name;
        else
            EXPECT_FALSE(error.empty() || error == "untouched") << c.name;
        EXPECT_EQ(bytes.size(), c.size >= 0 ? static_cast<std::size_t>(c.size) : 9u) << c.name;

        const RegularFile::Opened opened = RegularFile::Open(path, Limit);
        EXPECT_EQ(opened.Refused, c.refusal) << c.name;
        EXPECT_EQ(opened.File != nullptr, c.size >= 0) << c.name;
        if (opened.File) {
            EXPECT_EQ(opened.Size, c.size) << c.name;
            char first = 0;
            EXPECT_EQ(std::fread(&first, 1, 1, opened.File), 1u) << c.name;
            // Only "small" has size 4 and begins with the t of "text"; the file at the limit is
            // all x.
            EXPECT_EQ(first, c.size == 4 ? 't' : 'x') << c.name;
            // Open hands the stream over, so closing it falls to the caller.
            std::fclose(opened.File);
        }
    }
}

} // namespace
} // namespace harkel::core
