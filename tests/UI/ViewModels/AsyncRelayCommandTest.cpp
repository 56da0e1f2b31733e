/*
 * Checks how a command runs a coroutine operation: when it counts as running, when it raises
 * CanExecuteChanged and where a failure goes. Operations made by WaitThen suspend on a Gate, so a
 * test can inspect the command in mid-run and then finish it with Open. Failures go to
 * FatalErrorHandler, which tests capture or replace, except in the death test, where one ends the
 * process.
 */
#include "UI/ViewModels/AsyncRelayCommand.h"

#include "Support/Qt/ViewModelTestSupport.h"
#include "Support/TempDir.h"
#include "UI/Util/CrashLogger.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

namespace harkel::ui {
namespace {

// A hand-opened gate that an operation waits on.
class Gate : public QObject
{
    Q_OBJECT

public:
    // The awaiting coroutine resumes through a queued connection: let it run.
    void Open()
    {
        emit Opened();
        QCoreApplication::processEvents();
    }

signals:
    void Opened();
};

// The coroutine frame copies the pointers, not what they point to, so the gate and the counter
// must outlive the wait.
QCoro::Task<> WaitThen(Gate* gate, int* finished, bool fail)
{
    co_await qCoro(gate, &Gate::Opened);
    // Counted before the throw, so a failing run also shows that it got past the gate.
    ++*finished;
    if (fail)
        throw std::runtime_error("operation failed");
}

QCoro::Task<> Immediately(int* finished)
{
    ++*finished;
    co_return;
}

TEST(AsyncRelayCommandTest, RefusesASecondRunWhileTheFirstWaits)
{
    Gate gate;
    int started = 0;
    int finished = 0;
    bool allowed = true;
    AsyncRelayCommand command(
        [&]() -> QCoro::Task<> {
            // This lambda is no coroutine itself: it counts the call and hands on WaitThen's task,
            // so a refused Execute leaves started at 1.
            ++started;
            return WaitThen(&gate, &finished, false);
        },
        [&] { return allowed; });
    QSignalSpy changed(&command, &ICommand::CanExecuteChanged);

    command.Execute();
    EXPECT_TRUE(command.IsRunning());
    EXPECT_FALSE(command.CanExecute());
    EXPECT_EQ(changed.count(), 1);

    command.Execute(); // refused: nothing runs, nothing is raised
    EXPECT_EQ(started, 1);
    EXPECT_EQ(changed.count(), 1);

    gate.Open();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(command.IsRunning());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(command.CanExecute());
    allowed = false; // after the run, the test decides again
    EXPECT_FALSE(command.CanExecute());
}

TEST(AsyncRelayCommandTest, AnOperationThatNeverWaitsEndsBeforeExecuteReturns)
{
    int finished = 0;
    AsyncRelayCommand command([&] { return Immediately(&finished); });
    QSignalSpy changed(&command, &ICommand::CanExecuteChanged);
    command.Execute();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(command.IsRunning());
    // One raise for the start and one for the end, even though the run never waited.
    EXPECT_EQ(changed.count(), 2);
}

TEST(AsyncRelayCommandTest, FailureIsReportedAfterTheRunHasEnded)
{
    test::FatalErrorCapture fatal;
    Gate gate;
    int finished = 0;
    AsyncRelayCommand command([&] { return WaitThen(&gate, &finished, true); });

    // Both start at values the checks reject, so the test fails if the handler is never called.
    bool runningWhenReported = true;
    int raisesWhenReported = -1;
    QSignalSpy changed(&command, &ICommand::CanExecuteChanged);
    // Observe the order: by the time the failure is reported, the command is idle again.
    FatalErrorHandler::Replace([&](const QString&, std::exception_ptr) {
        runningWhenReported = command.IsRunning();
        raisesWhenReported = static_cast<int>(changed.count());
    });

    command.Execute();
    gate.Open();
    EXPECT_FALSE(runningWhenReported);
    EXPECT_EQ(raisesWhenReported, 2);
}

TEST(AsyncRelayCommandTest, FailureGoesToTheFatalHandlerWithTheMainLoopSource)
{
    test::FatalErrorCapture fatal;
    // Without a co_ keyword the body is an ordinary function: it throws from the call itself,
    // before there is a task to await.
    AsyncRelayCommand throwsAtOnce([]() -> QCoro::Task<> { throw std::runtime_error("no task"); });
    throwsAtOnce.Execute();
    ASSERT_EQ(fatal.Failures().size(), 1u);
    EXPECT_EQ(fatal.Failures()[0].source, QStringLiteral("Program.Main"));
    EXPECT_EQ(fatal.Failures()[0].message, "no task");
    EXPECT_FALSE(throwsAtOnce.IsRunning());
}

TEST(AsyncRelayCommandTest, ACommandDestroyedWhileWaitingIsNotTouched)
{
    test::FatalErrorCapture fatal;
    Gate gate;
    int finished = 0;
    // The waiting coroutine has its own copies of the pointers, so it can finish after the command
    // and this lambda are destroyed. Its failure is still reported once.
    auto command =
        std::make_unique<AsyncRelayCommand>([&] { return WaitThen(&gate, &finished, true); });
    command->Execute();
    command.reset();
    gate.Open(); // the run ends without its command (ASan would catch a touch)
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(fatal.Failures().size(), 1u);
}

using AsyncRelayCommandDeathTest = ::testing::Test;

TEST_F(AsyncRelayCommandDeathTest, UnhandledFailureEndsTheProgram)
{
    // The record goes to the test's folder, not to the crash log of the account running it.
    const test::TempDir dir{test::TempDir::SharedWithDeathTests{}};
    const std::filesystem::path log = dir.Path() / "crash.log";
    EXPECT_DEATH(
        {
            CrashLogger::SetLogPath(QString::fromStdString(log.string()));
            AsyncRelayCommand command([]() -> QCoro::Task<> { throw std::runtime_error("fatal"); });
            command.Execute();
        },
        "fatal");
    // The command ran in the death test's child process; the parent reads the file that process
    // wrote.
    EXPECT_NE(test::ReadWholeFile(log).find("] Program.Main\n"), std::string::npos);
}

} // namespace
} // namespace harkel::ui

#include "AsyncRelayCommandTest.moc"
