/*
 * Runs small shell scripts as child processes through ProcessRunner and checks what comes back:
 * the exit code, the captured standard error, or an exception. Start throws at once when the
 * program cannot be run, while cancellation shows up later, when Get is called on the result.
 * FakeTools supplies the scripts under plain names, and its scratch directory holds the files
 * through which a test and its running child signal each other.
 */
#include "Core/Platform/ProcessRunner.h"

#include "Core/Platform/OperationCanceled.h"
#include "Support/FakeTools.h"
#include "Support/TempDir.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace harkel::core {
namespace {

using namespace std::chrono_literals;

} // namespace

// GoogleTest finds this overload by argument-dependent lookup, which does not search the unnamed
// namespace, hence its place outside. The cut at 200 bytes keeps a failed comparison of a huge
// error text readable.
void PrintTo(const ProcessExit& exit, std::ostream* out)
{
    *out << "{" << exit.ExitCode << ", \"" << exit.StandardError.substr(0, 200) << "\"}";
}

namespace {

// Waits for a condition the test cannot be told about, with a generous limit.
template <typename Condition> bool Eventually(Condition condition)
{
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(5ms)) {
        if (condition())
            return true;
    }
    // One last look, for a condition that came true during the final sleep.
    return condition();
}

TEST(ProcessRunnerTest, ReportsExitCodeAndStandardErrorAndPassesArgumentsAsGiven)
{
    test::FakeTools tools;
    // The brackets make argument borders visible, so the empty argument shows as "[]" and "a b"
    // stays one item. The line echoed to standard output must not turn up in the captured error.
    tools.Add("tool", "for a in \"$@\"; do printf '[%s]' \"$a\" >&2; done\n"
                      "echo 'to stdout'\n"
                      "exit 7");
    const auto exit = ProcessRunner::Start("tool", {"a b", "", "-x", "'$HOME'", "*"}).Get();
    EXPECT_EQ(exit, (ProcessExit{7, "[a b][][-x]['$HOME'][*]"}));

    // The script kills itself with SIGTERM, number 15. Death by a signal is reported the way
    // shells do it, as 128 plus the signal number, here 143.
    tools.Add("killed", "kill -TERM $$");
    EXPECT_EQ(ProcessRunner::Start("killed", {}).Get().ExitCode, 128 + 15);
}

TEST(ProcessRunnerTest, FailsToStartMissingOrNonExecutablePrograms)
{
    test::FakeTools tools;
    tools.Scratch().WriteFile("plain", "not a program");
    for (const std::string& program :
         std::vector<std::string>{"no-such-tool", (tools.Scratch().Path() / "plain").string()}) {
        try {
            ProcessRunner::Start(program, {});
            ADD_FAILURE() << program << " started";
        } catch (const std::system_error& e) {
            EXPECT_TRUE(e.code() == std::errc::no_such_file_or_directory ||
                        e.code() == std::errc::permission_denied)
                << e.what();
        }
    }
}

TEST(ProcessRunnerTest, GivesTheChildOnlyNullInputOutputAndTheErrorPipe)
{
    test::FakeTools tools;
    // Without O_CLOEXEC this descriptor would survive into the child unless the runner closes it
    // there.
    const int leaky = ::open("/dev/null", O_RDONLY); // no close-on-exec on purpose
    ASSERT_GE(leaky, 0);
    // The closing "exit 0" is needed because the test before it leaves a non-zero status in the
    // good case, when the descriptor is absent.
    tools.Add("tool", "in=$(/bin/readlink /proc/$$/fd/0); out=$(/bin/readlink /proc/$$/fd/1)\n"
                      "echo \"$in $out\" >&2\n"
                      "[ -e /proc/$$/fd/" +
                          std::to_string(leaky) + " ] && echo leaked >&2\nexit 0");
    const auto exit = ProcessRunner::Start("tool", {}).Get();
    ::close(leaky);
    EXPECT_EQ(exit, (ProcessExit{0, "/dev/null /dev/null\n"}));
}

TEST(ProcessRunnerTest, AChattyChildCannotBlockAndItsErrorIsCapped)
{
    test::FakeTools tools;
    // 4 MB on each stream, far more than a pipe holds.
    tools.Add("chatty", "/usr/bin/head -c 4194304 /dev/zero\n"
                        "/usr/bin/head -c 4194304 /dev/zero | /usr/bin/tr '\\0' x >&2\n"
                        "exit 3");
    const auto result = ProcessRunner::Start("chatty", {});
    // The bounded wait turns a stuck child into a failure instead of a hang. The child can only
    // exit if the runner goes on reading standard error after the kept part is full, since a full
    // pipe would block its writes.
    ASSERT_TRUE(result.WaitFor(60s));
    const ProcessExit exit = result.Get();
    EXPECT_EQ(exit.ExitCode, 3);
    EXPECT_EQ(exit.StandardError, std::string(ProcessRunner::StandardErrorLimit, 'x'));
}

TEST(ProcessRunnerTest, CancellingStopsTheWaitLeavesTheChildRunningAndReapsItLater)
{
    test::FakeTools tools;
    const auto pidFile = tools.Scratch().Path() / "pid";
    const auto release = tools.Scratch().Path() / "release";
    const auto done = tools.Scratch().Path() / "done";
    // The script writes its process id, loops until the release file exists, then creates the done
    // file. The test thus decides when the child ends.
    tools.Add("slow", "echo $$ > '" + pidFile.string() + "'\n" + "while [ ! -e '" +
                          release.string() + "' ]; do /bin/sleep 0.01; done\n" + "echo > '" +
                          done.string() + "'");
    std::stop_source stop;
    const auto result = ProcessRunner::Start("slow", {}, stop.get_token());
    // Cancelling before the id is written could hit a child that has not got going yet.
    ASSERT_TRUE(Eventually([&] { return !test::ReadWholeFile(pidFile).empty(); }));
    // The round trip through a number drops the newline that echo adds, which would spoil the
    // /proc path.
    const std::string pid = std::to_string(std::stoi(test::ReadWholeFile(pidFile)));
    EXPECT_FALSE(result.IsReady());

    stop.request_stop();
    EXPECT_THROW(result.Get(), OperationCanceled);
    EXPECT_TRUE(std::filesystem::exists("/proc/" + pid)) << "the child keeps running";

    std::ofstream(release).put('\n');
    EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(done); }));
    // An ended child keeps its /proc entry as a zombie until its parent waits for it. The done
    // file proves that the script ran to its end, and the vanished entry that it was reaped.
    EXPECT_TRUE(Eventually([&] { return !std::filesystem::exists("/proc/" + pid); }))
        << "the child was not reaped";
}

// Processes whose command line names this file.
std::vector<std::string> ProcessesRunning(const std::filesystem::path& file)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        // Entries of /proc with purely numeric names are processes; the rest, such as "meminfo",
        // are skipped.
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (test::ReadWholeFile(entry.path() / "cmdline").find(file.string()) != std::string::npos)
            found.push_back(pid);
    }
    return found;
}

TEST(ProcessRunnerTest, ATokenStoppedBeforeTheStartStartsNothing)
{
    test::FakeTools tools;
    // Outlives the check below if it was started at all (the start returns once it runs).
    tools.Add("slow", "/bin/sleep 5");
    std::stop_source stopped;
    stopped.request_stop();
    // Start itself returns normally with a stopped token; the cancellation is thrown by Get.
    const auto result = ProcessRunner::Start("slow", {}, stopped.get_token());
    EXPECT_THROW(result.Get(), OperationCanceled);
    EXPECT_EQ(ProcessesRunning(tools.Path("slow")), std::vector<std::string>{});
}

} // namespace
} // namespace harkel::core
