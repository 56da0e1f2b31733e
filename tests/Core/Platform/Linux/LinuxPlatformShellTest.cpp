#include "Core/Platform/Linux/LinuxPlatformShell.h"

#include "Core/Platform/OperationCanceled.h"
#include "Core/Platform/PathText.h"
#include "Core/Platform/PlatformShellException.h"
#include "Core/Platform/PlatformShellFactory.h"
#include "Support/ChildProcess.h"
#include "Support/FakeTools.h"
#include "Support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <thread>

namespace harkel::core {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The failure message of a completed operation, or absent when it succeeded.
std::optional<std::string> Outcome(const AsyncResult<void>& result)
{
    if (!result.WaitFor(30s))
        return "(still running)";
    try {
        result.Get();
        return std::nullopt;
    } catch (const PlatformShellException& e) {
        return std::string(e.what());
    }
}

// Fake desktop tools: "which" answers from the fake search path, and every tool logs its
// arguments, one per line, to <scratch>/<tool>.log.
class LinuxPlatformShellTest : public ::testing::Test
{
protected:
    void SetUp() override { m_tools.Add("which", "command -v \"$1\" >/dev/null"); }

    void AddTool(const std::string& name, const std::string& tail = "exit 0")
    {
        m_tools.Add(name, "for a in \"$@\"; do echo \"$a\"; done >> '" + Log(name) + "'\n" + tail);
    }

    std::string Log(const std::string& tool) const
    {
        return (m_tools.Scratch().Path() / (tool + ".log")).string();
    }
    std::string Logged(const std::string& tool) const { return test::ReadWholeFile(Log(tool)); }

    test::FakeTools m_tools;
};

TEST_F(LinuxPlatformShellTest, ProbesForGioAndNautilusWithWhich)
{
    EXPECT_FALSE(LinuxPlatformShell().SupportsTrash());
    AddTool("gio");
    const LinuxPlatformShell withGio;
    EXPECT_TRUE(withGio.SupportsTrash());
    EXPECT_FALSE(withGio.SupportsNativeProperties());
    EXPECT_FALSE(withGio.SupportsElevation());
    AddTool("nautilus");
    EXPECT_TRUE(LinuxPlatformShell().SupportsNativeProperties());

    m_tools.Add("which", "exit 1");
    EXPECT_FALSE(LinuxPlatformShell().SupportsTrash());
    fs::remove(m_tools.Path("which"));
    EXPECT_FALSE(LinuxPlatformShell().SupportsTrash()) << "no which at all";
}

TEST_F(LinuxPlatformShellTest, ReportsHowTheToolEnded)
{
    const std::string file = m_tools.Scratch().WriteFile("f.txt").string();
    const struct
    {
        const char* tail;
        std::optional<std::string> message;
    } cases[] = {
        {"exit 0", std::nullopt},
        {"echo 'no such application' >&2; exit 1",
         "'xdg-open' exited with code 1: no such application"},
        {"exit 2", "'xdg-open' exited with code 2: "},
        {"printf '  \\n two lines \\n\\n' >&2; exit 4", "'xdg-open' exited with code 4: two lines"},
    };
    for (const auto& c : cases) {
        AddTool("xdg-open", c.tail);
        LinuxPlatformShell shell;
        EXPECT_EQ(Outcome(shell.OpenFileAsync(file, {})), c.message) << c.tail;
    }

    m_tools.Add("xdg-open", "exit 0");
    fs::permissions(m_tools.Path("xdg-open"), fs::perms::owner_read);
    LinuxPlatformShell shell;
    const auto denied = Outcome(shell.OpenFileAsync(file, {}));
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->rfind("Failed to run 'xdg-open': ", 0), 0u) << *denied;

    fs::remove(m_tools.Path("xdg-open"));
    const auto missing = Outcome(shell.OpenFileAsync(file, {}));
    EXPECT_EQ(missing, "Failed to run 'xdg-open': No such file or directory");
}

TEST_F(LinuxPlatformShellTest, PassesAbsolutePathsAsSingleArguments)
{
    AddTool("xdg-open");
    LinuxPlatformShell shell;
    const std::string odd = m_tools.Scratch().WriteFile("a b $(x) 'q'").string();
    EXPECT_EQ(Outcome(shell.OpenFileAsync(odd, {})), std::nullopt);
    EXPECT_EQ(Outcome(shell.OpenFileAsync("-rf", {})), std::nullopt);
    EXPECT_EQ(Logged("xdg-open"), odd + "\n" + (fs::current_path() / "-rf").string() + "\n");
}

TEST_F(LinuxPlatformShellTest, OpensTheFolderOfAnItem)
{
    AddTool("xdg-open");
    LinuxPlatformShell shell;
    const fs::path dir = m_tools.Scratch().MakeDir("dir");
    const fs::path file = m_tools.Scratch().WriteFile("dir/file");
    for (const fs::path& path : {dir, file, dir / "missing", fs::path("/")})
        EXPECT_EQ(Outcome(shell.OpenFolderAsync(path.string(), {})), std::nullopt) << path;
    EXPECT_EQ(Logged("xdg-open"),
              dir.string() + "\n" + dir.string() + "\n" + dir.string() + "\n/\n");
}

TEST_F(LinuxPlatformShellTest, TrashesThroughGioAfterTheGuard)
{
    const std::string file = m_tools.Scratch().WriteFile("doomed").string();
    {
        LinuxPlatformShell noGio;
        EXPECT_EQ(Outcome(noGio.DeleteToTrashAsync("/tmp/..", {})),
                  "Refusing to delete: path '/tmp/..' resolves to a filesystem root.");
        EXPECT_EQ(Outcome(noGio.DeleteToTrashAsync(file, {})),
                  "gio not available; cannot move to trash");
    }
    AddTool("gio", "echo 'Error trashing file: Permission denied' >&2; exit 1");
    LinuxPlatformShell shell;
    EXPECT_EQ(Outcome(shell.DeleteToTrashAsync("   ", {})), "Refusing to delete: path is empty.");
    EXPECT_EQ(Outcome(shell.DeleteToTrashAsync(file + "/", {})),
              "'gio' exited with code 1: Error trashing file: Permission denied");
    EXPECT_EQ(Logged("gio"), "trash\n" + file + "\n");
}

TEST_F(LinuxPlatformShellTest, ShowsPropertiesThroughNautilusOnly)
{
    EXPECT_EQ(Outcome(LinuxPlatformShell().ShowPropertiesAsync("/tmp", {})),
              "nautilus not available; properties unsupported");
    AddTool("nautilus");
    EXPECT_EQ(Outcome(LinuxPlatformShell().ShowPropertiesAsync("/tmp", {})), std::nullopt);
    EXPECT_EQ(Logged("nautilus"), "--properties\n/tmp\n");
}

TEST_F(LinuxPlatformShellTest, CancellingFailsTheOperationButTheToolRunsOn)
{
    const fs::path release = m_tools.Scratch().Path() / "release";
    const fs::path done = m_tools.Scratch().Path() / "done";
    AddTool("xdg-open", "while [ ! -e '" + release.string() + "' ]; do /bin/sleep 0.01; done\n" +
                            "echo > '" + done.string() + "'");
    LinuxPlatformShell shell;
    std::stop_source stop;
    const auto result = shell.OpenFileAsync("/tmp", stop.get_token());
    stop.request_stop();
    ASSERT_TRUE(result.WaitFor(30s));
    try {
        result.Get();
        ADD_FAILURE() << "not cancelled";
    } catch (const PlatformShellException& e) {
        EXPECT_STREQ(e.what(), "Failed to run 'xdg-open': The operation was canceled.");
        EXPECT_THROW(std::rethrow_exception(e.Inner()), OperationCanceled);
    }
    std::ofstream(release).put('\n');
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(done) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(fs::exists(done)) << "the tool was stopped";
}

TEST_F(LinuxPlatformShellTest, DeletesPermanentlyOffTheCallersThread)
{
    LinuxPlatformShell shell;
    const fs::path outside = m_tools.Scratch().MakeDir("outside");
    m_tools.Scratch().WriteFile("outside/keep", "x");
    const fs::path tree = m_tools.Scratch().MakeDir("tree/sub");
    fs::create_directory_symlink(outside, tree / "link");

    EXPECT_EQ(Outcome(shell.DeletePermanentAsync("//", {})),
              "Refusing to delete: path '//' resolves to a filesystem root.");
    EXPECT_EQ(Outcome(shell.DeletePermanentAsync(tree.parent_path().string() + "/./", {})),
              std::nullopt);
    EXPECT_FALSE(fs::exists(tree.parent_path()));
    EXPECT_TRUE(fs::exists(outside / "keep"));

    // Root may remove anything, so the failure comes from a name longer than the system allows.
    const std::string tooLong = outside.string() + "/" + std::string(300, 'n');
    const auto failure = Outcome(shell.DeletePermanentAsync(tooLong, {}));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->rfind("Failed to permanently delete '" + tooLong + "': ", 0), 0u)
        << *failure;

    const std::string orphan = (outside / "gone" / "item").string();
    EXPECT_EQ(Outcome(shell.DeletePermanentAsync(orphan, {})),
              "Failed to permanently delete '" + orphan + "': Cannot open '" +
                  (outside / "gone").string() + "': No such file or directory");
}

// With l a link to b/c, the kernel reads "a/l/../victim" as b/victim while the lexical form is
// a/victim: neither delete may guess, and both victims survive.
TEST_F(LinuxPlatformShellTest, DeletesNothingThroughAParentComponent)
{
    AddTool("gio");
    LinuxPlatformShell shell;
    const test::TempDir& scratch = m_tools.Scratch();
    scratch.WriteFile("a/victim", "a");
    scratch.WriteFile("b/victim", "b");
    const fs::path c = scratch.MakeDir("b/c");
    fs::create_directory_symlink(c, scratch.Path() / "a" / "l");
    const std::string path = (scratch.Path() / "a/l/../victim").string();
    const std::string refusal = "Refusing to delete: path '" + path + "' has a '..' component.";

    EXPECT_EQ(Outcome(shell.DeletePermanentAsync(path, {})), refusal);
    EXPECT_EQ(Outcome(shell.DeleteToTrashAsync(path, {})), refusal);
    EXPECT_TRUE(fs::exists(scratch.Path() / "a/victim"));
    EXPECT_TRUE(fs::exists(scratch.Path() / "b/victim"));
    EXPECT_FALSE(fs::exists(Log("gio")));
}

// A path longer than the system takes (a deep tree's entry, say) is quoted shortened, so the
// error dialog stays readable, though the failure names the path twice.
TEST_F(LinuxPlatformShellTest, ShortensPathsOverTheSystemLimitInFailures)
{
    LinuxPlatformShell shell;
    std::string path = m_tools.Scratch().Path().string();
    while (path.size() <= 5000)
        path += "/" + std::string(200, 'd');
    const auto failure = Outcome(shell.DeletePermanentAsync(path, {}));
    ASSERT_TRUE(failure);
    const std::string parent = path.substr(0, path.rfind('/'));
    EXPECT_EQ(*failure, "Failed to permanently delete '" + PathText::ForMessage(path) +
                            "': Cannot open '" + PathText::ForMessage(parent) +
                            "': File name too long");
    EXPECT_LT(failure->size(), 1000u);
}

// An item that is the top of a mount (a bind mount of a folder of the same file system here) is
// refused by both deletes before anything is touched. Runs in a child with a private mount
// namespace.
TEST_F(LinuxPlatformShellTest, RefusesToDeleteAMountPoint)
{
    if (!test::ChildProcess::CanStartThreads)
        GTEST_SKIP() << "the deletes run on threads, which this build cannot start in a child";
    AddTool("gio");
    const test::TempDir& scratch = m_tools.Scratch();
    const fs::path source = scratch.MakeDir("source");
    scratch.WriteFile("source/one", "1");
    scratch.WriteFile("source/two", "2");
    const fs::path anchor = scratch.MakeDir("anchor");
    const fs::path item = scratch.MakeDir("T/v/bindtop");
    const std::string itemPath = item.string();
    // Made here: its probes need the process watcher, which a forked child lacks.
    LinuxPlatformShell shell;
    const auto report = test::ChildProcess::Run([&]() -> std::string {
        if (!test::ChildProcess::MountTmpfsPrivately(anchor.string()) ||
            ::mount(source.c_str(), item.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return "skip";
        return Outcome(shell.DeletePermanentAsync(itemPath, {})).value_or("deleted") + "\n" +
               Outcome(shell.DeleteToTrashAsync(itemPath + "/", {})).value_or("trashed");
    });
    ASSERT_TRUE(report) << "the child crashed";
    if (*report == "skip")
        GTEST_SKIP() << "cannot mount in a private mount namespace here (needs CAP_SYS_ADMIN)";
    EXPECT_EQ(*report, "Refusing to delete: path '" + itemPath + "' is a mount point.\n" +
                           "Refusing to delete: path '" + itemPath + "/' is a mount point.");
    EXPECT_TRUE(fs::exists(source / "one") && fs::exists(source / "two"));
    EXPECT_FALSE(fs::exists(Log("gio")));
}

TEST_F(LinuxPlatformShellTest, NeverRelaunchesElevated)
{
    LinuxPlatformShell shell;
    EXPECT_FALSE(shell.RelaunchElevated(std::nullopt).Get());
    EXPECT_FALSE(shell.RelaunchElevated("/home").Get());
    EXPECT_NE(PlatformShellFactory::Create(), nullptr);
}

} // namespace
} // namespace harkel::core
