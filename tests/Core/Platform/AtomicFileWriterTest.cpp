#include "Core/Platform/AtomicFileWriter.h"

#include "Support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace harkel::core {
namespace {

TEST(AtomicFileWriterTest, ReplacesTheWholeFileAndLeavesNoTemporaryBehind)
{
    test::TempDir dir;
    const std::filesystem::path file = dir.WriteFile("settings.json", "old and longer text");
    // A stale temporary file is made afresh, not written through.
    dir.WriteFile("settings.json.tmp", "stale");

    ASSERT_TRUE(AtomicFileWriter::Write(test::Utf8Path(file), "new"));
    EXPECT_EQ(test::ReadWholeFile(file), "new");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "settings.json.tmp"));

    ASSERT_TRUE(
        AtomicFileWriter::Write(test::Utf8Path(dir.Path() / "fresh"), std::string("a\0b", 3)));
    EXPECT_EQ(test::ReadWholeFile(dir.Path() / "fresh"), std::string("a\0b", 3));

    EXPECT_FALSE(AtomicFileWriter::Write(test::Utf8Path(dir.Path() / "missing" / "file"), "x"));
}

} // namespace
} // namespace harkel::core
