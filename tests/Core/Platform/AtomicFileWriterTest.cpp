#include "Core/Platform/AtomicFileWriter.h"

#include "Support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include "Support/ChildProcess.h"

#include <unistd.h>
#endif

namespace harkel::core {
namespace {

// The names in the folder, sorted.
std::vector<std::string> AtomicWriterFolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFileWriterTest, ReplacesTheWholeFileAndLeavesNoTemporaryBehind)
{
    test::TempDir dir;
    const std::filesystem::path file = dir.WriteFile("settings.json", "old and longer text");
    // A file of another writer's (or an old version's) is neither used nor removed.
    dir.WriteFile("settings.json.tmp", "stale");

    ASSERT_TRUE(AtomicFileWriter::Write(test::Utf8Path(file), "new"));
    EXPECT_EQ(test::ReadWholeFile(file), "new");
    EXPECT_EQ(test::ReadWholeFile(dir.Path() / "settings.json.tmp"), "stale");
    EXPECT_EQ(AtomicWriterFolderNames(dir.Path()),
              (std::vector<std::string>{"settings.json", "settings.json.tmp"}));

    ASSERT_TRUE(
        AtomicFileWriter::Write(test::Utf8Path(dir.Path() / "fresh"), std::string("a\0b", 3)));
    EXPECT_EQ(test::ReadWholeFile(dir.Path() / "fresh"), std::string("a\0b", 3));

    EXPECT_FALSE(AtomicFileWriter::Write(test::Utf8Path(dir.Path() / "missing" / "file"), "x"));
}

// Two programs saving at once (two windows closed at logout): each save succeeds, the file
// holds one of the two texts whole, and no temporary file is left.
TEST(AtomicFileWriterTest, TwoWritersAtOnceEachWriteTheirWholeText)
{
    constexpr int Rounds = 200;
    test::TempDir dir;
    const std::string path = test::Utf8Path(dir.Path() / "settings.json");
    const std::string texts[] = {std::string(48 << 10, 'a'), std::string(32 << 10, 'b')};
    for (int round = 0; round < Rounds; ++round) {
        std::atomic<int> ready{0};
        bool saved[2] = {};
        std::vector<std::thread> writers;
        for (int writer = 0; writer < 2; ++writer)
            writers.emplace_back([&, writer] {
                ready.fetch_add(1, std::memory_order_relaxed);
                while (ready.load(std::memory_order_relaxed) < 2)
                    std::this_thread::yield();
                saved[writer] = AtomicFileWriter::Write(path, texts[writer]);
            });
        for (std::thread& writer : writers)
            writer.join();
        ASSERT_TRUE(saved[0] && saved[1]) << "round " << round;
        const std::string stored = test::ReadWholeFile(dir.Path() / "settings.json");
        ASSERT_TRUE(stored == texts[0] || stored == texts[1])
            << "round " << round << ": " << stored.size() << " bytes";
        ASSERT_EQ(AtomicWriterFolderNames(dir.Path()), std::vector<std::string>{"settings.json"})
            << "round " << round;
    }
}

#if !defined(_WIN32)
// The new name reaches the disk only with a flush of the folder: a folder that cannot be flushed
// (here: one its user may write to but not read) fails the write, though the file holds the new
// text already.
TEST(AtomicFileWriterTest, ReportsAFolderThatCannotBeFlushed)
{
    test::TempDir dir;
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::others_exec);
    const std::filesystem::path folder = dir.MakeDir("config");
    const std::string path = test::Utf8Path(folder / "settings.json");
    const auto report = test::ChildProcess::Run([&]() -> std::string {
        if (::geteuid() == 0 && ::chown(folder.c_str(), test::ChildProcess::NobodyId, 0) != 0)
            return "skip";
        std::filesystem::permissions(folder, std::filesystem::perms::owner_write |
                                                 std::filesystem::perms::owner_exec);
        if (!test::ChildProcess::DropToUnprivilegedUser())
            return "skip";
        return AtomicFileWriter::Write(path, "new") ? "written" : "failed";
    });
    ASSERT_TRUE(report) << "the child crashed";
    if (*report == "skip")
        GTEST_SKIP() << "could not drop root rights";
    EXPECT_EQ(*report, "failed");
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(test::ReadWholeFile(folder / "settings.json"), "new");
    EXPECT_EQ(AtomicWriterFolderNames(folder), std::vector<std::string>{"settings.json"});
}
#endif

} // namespace
} // namespace harkel::core
