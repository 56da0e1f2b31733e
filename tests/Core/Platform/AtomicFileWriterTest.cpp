#include "Core/Platform/AtomicFileWriter.h"

#include "Support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include "Support/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The file name (not the folder) of the temporary file the next write to path tries first.
std::string NextTemporaryName(const std::string& path)
{
    const std::string next = AtomicFileWriter::NextTemporaryPath(path);
    return next.substr(next.find_last_of("/\\") + 1);
}

TEST(AtomicFileWriterTest, ReplacesTheWholeFileAndNeverWritesThroughTheNextTemporaryName)
{
    test::TempDir dir;
    const std::filesystem::path file = dir.WriteFile("settings.json", "old and longer text");
    const std::string path = test::Utf8Path(file);
    // A file at the name the write tries first (another writer's, a stale one) is neither used
    // nor removed: this process, whose id it bears, runs.
    const std::string planted = NextTemporaryName(path);
    dir.WriteFile(planted, "stale");

    ASSERT_TRUE(AtomicFileWriter::Write(path, "new"));
    EXPECT_EQ(test::ReadWholeFile(file), "new");
    EXPECT_EQ(test::ReadWholeFile(dir.Path() / planted), "stale");
    EXPECT_EQ(AtomicWriterFolderNames(dir.Path()),
              (std::vector<std::string>{"settings.json", planted}));

#if !defined(_WIN32)
    // Nor is a link there followed.
    const std::filesystem::path victim = dir.WriteFile("victim", "precious");
    const std::filesystem::path link = dir.Path() / NextTemporaryName(path);
    std::filesystem::create_symlink(victim, link);
    ASSERT_TRUE(AtomicFileWriter::Write(path, "newer"));
    EXPECT_EQ(test::ReadWholeFile(file), "newer");
    EXPECT_EQ(test::ReadWholeFile(victim), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
#endif

    ASSERT_TRUE(
        AtomicFileWriter::Write(test::Utf8Path(dir.Path() / "fresh"), std::string("a\0b", 3)));
    EXPECT_EQ(test::ReadWholeFile(dir.Path() / "fresh"), std::string("a\0b", 3));

    EXPECT_FALSE(AtomicFileWriter::Write(test::Utf8Path(dir.Path() / "missing" / "file"), "x"));
}

// What writes cut short left beside the file goes once a write succeeds: the temporary files of
// processes that no longer run, and the fixed name of earlier versions. What a writer may still
// use, and every other name, stays.
TEST(AtomicFileWriterTest, RemovesTheTemporaryFilesOfWritesCutShort)
{
#if defined(_WIN32)
    const std::string ended = "2147483644"; // no process has so high an id
    const std::string running = std::to_string(::GetCurrentProcessId());
#else
    const std::string ended = "4194305"; // above the largest process id Linux gives
    const std::string running = std::to_string(::getpid());
#endif
    test::TempDir dir;
    const std::string path = test::Utf8Path(dir.WriteFile("settings.json", "old"));
    const struct
    {
        std::string name;
        bool removed;
    } files[] = {
        {"settings.json." + ended + "-0.tmp", true},
        {"settings.json." + ended + "-17.tmp", true},
        {"settings.json.tmp", true},
        {"settings.json." + running + "-999999.tmp", false},
        {"settings.json." + ended + ".tmp", false},
        {"settings.json." + ended + "-01.tmp", false},
        {"settings.json.0-1.tmp", false},
        {"settings.json.x-1.tmp", false},
        {"settings.json." + ended + "-1.tmp.bak", false},
        {"settings.json.99999999999-1.tmp", false},
        {"settings.json.rejected", false},
        {"other.json." + ended + "-0.tmp", false},
    };
    for (const auto& f : files)
        dir.WriteFile(f.name, "left");
    dir.MakeDir("settings.json." + ended + "-2.tmp");
    std::vector<std::string> kept = {"settings.json", "settings.json." + ended + "-2.tmp"};
#if defined(_WIN32)
    // A writer still has it open.
    const std::string held = "settings.json." + ended + "-3.tmp";
    const HANDLE holder = ::CreateFileW((dir.Path() / held).c_str(), GENERIC_READ, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    kept.push_back(held);
#else
    // A writer elsewhere (another machine sharing the folder) holds it locked.
    const std::string held = "settings.json." + ended + "-3.tmp";
    const int holder = ::open((dir.Path() / held).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    kept.push_back(held);
    const std::filesystem::path victim = dir.WriteFile("victim", "precious");
    const std::string link = "settings.json." + ended + "-4.tmp";
    std::filesystem::create_symlink(victim, dir.Path() / link);
    kept.insert(kept.end(), {link, "victim"});
#endif
    for (const auto& f : files)
        if (!f.removed)
            kept.push_back(f.name);
    std::sort(kept.begin(), kept.end());

    ASSERT_TRUE(AtomicFileWriter::Write(path, "new"));
    EXPECT_EQ(AtomicWriterFolderNames(dir.Path()), kept);
    EXPECT_EQ(test::ReadWholeFile(dir.Path() / "settings.json"), "new");
#if defined(_WIN32)
    ::CloseHandle(holder);
#else
    EXPECT_EQ(test::ReadWholeFile(victim), "precious");
    ::close(holder);
#endif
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
// Writers stopped in the middle of a write (each in a process of its own, stopped while its
// temporary file exists) keep their files while they run; once they were killed, as a save is
// killed during its flush, the next write removes what they left.
TEST(AtomicFileWriterTest, KeepsTheTemporaryFilesOfRunningWritersOnly)
{
    test::TempDir dir;
    const std::string path = test::Utf8Path(dir.WriteFile("settings.json", "old"));
    const std::string big(4 << 20, 'w');
    const auto hasTemporaryOf = [&](pid_t writer) {
        const std::string prefix = "settings.json." + std::to_string(writer) + "-";
        for (const std::string& name : AtomicWriterFolderNames(dir.Path()))
            if (name.starts_with(prefix))
                return true;
        return false;
    };
    // Killed however the test ends.
    struct Writers : std::vector<pid_t>
    {
        ~Writers() { KillAll(); }
        void KillAll()
        {
            for (const pid_t writer : *this) {
                ::kill(writer, SIGKILL);
                ::waitpid(writer, nullptr, 0);
            }
            clear();
        }
    } writers;
    for (int i = 0; i < 3; ++i) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            for (;;)
                AtomicFileWriter::Write(path, big);
        }
        writers.push_back(writer);
        // Stopped at a moment when its file exists: once one is seen, it is stopped, and looked
        // for again (the write may have ended meanwhile).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        bool caught = false;
        while (!caught && std::chrono::steady_clock::now() < giveUp) {
            if (!hasTemporaryOf(writer)) {
                std::this_thread::yield();
                continue;
            }
            int status = 0;
            ASSERT_EQ(::kill(writer, SIGSTOP), 0);
            ASSERT_EQ(::waitpid(writer, &status, WUNTRACED), writer);
            caught = hasTemporaryOf(writer);
            if (!caught) {
                ASSERT_EQ(::kill(writer, SIGCONT), 0);
            }
        }
        ASSERT_TRUE(caught) << "no writer was met in the middle of a write";
    }

    ASSERT_TRUE(AtomicFileWriter::Write(path, "mine"));
    for (const pid_t writer : writers)
        EXPECT_TRUE(hasTemporaryOf(writer)) << "the file of a running writer was removed";
    EXPECT_EQ(AtomicWriterFolderNames(dir.Path()).size(), 4u);

    writers.KillAll();
    EXPECT_EQ(AtomicWriterFolderNames(dir.Path()).size(), 4u) << "left by the writers";
    ASSERT_TRUE(AtomicFileWriter::Write(path, "mine"));
    EXPECT_EQ(AtomicWriterFolderNames(dir.Path()), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(test::ReadWholeFile(dir.Path() / "settings.json"), "mine");
}

// The new file takes the permission bits of the one it replaces, whatever the umask: a private
// file stays private. A new file gets what the umask allows.
TEST(AtomicFileWriterTest, KeepsThePermissionBitsOfTheFileItReplaces)
{
    test::TempDir dir;
    const std::filesystem::path file = dir.Path() / "settings.json";
    const std::filesystem::path target = dir.Path() / "target.json";
    const std::filesystem::path link = dir.MakeSymlink("target.json", "linked.json");
    const auto octal = [](mode_t mode) {
        std::ostringstream text;
        text << std::oct << mode;
        return text.str();
    };
    const auto report = test::ChildProcess::Run([&]() -> std::string {
        std::string modes;
        const auto modeOf = [&](const std::filesystem::path& path) {
            struct stat facts = {};
            return octal(::lstat(path.c_str(), &facts) == 0 ? facts.st_mode & 07777 : 07777);
        };
        for (const mode_t mask : {022, 002}) {
            ::umask(mask);
            std::filesystem::remove(file);
            AtomicFileWriter::Write(file.string(), "new");
            modes += modeOf(file) + " ";
            for (const mode_t mode : {0600, 0640, 0664, 0444, 0604}) {
                ::chmod(file.c_str(), mode);
                AtomicFileWriter::Write(file.string(), "again");
                modes += modeOf(file) + " ";
            }
            // Through a link: the mode of the file it leads to, on a regular file in its place.
            std::filesystem::remove(link);
            std::filesystem::create_symlink("target.json", link);
            dir.WriteFile("target.json", "x");
            ::chmod(target.c_str(), 0600);
            AtomicFileWriter::Write(link.string(), "linked");
            modes += modeOf(link) + (std::filesystem::is_symlink(link) ? " link" : "") + "|";
        }
        return modes;
    });
    ASSERT_TRUE(report) << "the child crashed";
    // New, then each mode replaced, then through the link; under umask 022, then 002.
    EXPECT_EQ(*report, "644 600 640 664 444 604 600|664 600 640 664 444 604 600|");
}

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
