/*
 * Checks that a coroutine awaiting a Core result gets the value or the exception on the thread
 * where it awaited. Await runs inside the call until it suspends; a completion from another thread
 * is only posted, so the tests must run the event loop with qWaitFor before the outcome is filled
 * in.
 */
#include "UI/Util/AwaitCore.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace harkel::ui {
namespace {

// The coroutine writes here through a pointer, so the object has to outlive it.
struct Outcome
{
    bool done = false;
    int value = 0;
    std::string error;
    QThread* resumedOn = nullptr;
};

QCoro::Task<> Await(core::AsyncResult<int> result, Outcome* outcome)
{
    try {
        outcome->value = co_await AwaitCore(std::move(result));
    } catch (const std::exception& e) {
        outcome->error = e.what();
    }
    // Stands after the try block so that success and failure both reach it; done comes last
    // because the tests wait on it.
    outcome->resumedOn = QThread::currentThread();
    outcome->done = true;
}

TEST(AwaitCoreTest, ResumesOnTheAwaitingThreadWithTheValue)
{
    core::AsyncResultSource<int> source;
    Outcome outcome;
    Await(source.Result(), &outcome);
    EXPECT_FALSE(outcome.done);

    std::thread coreThread([&] { source.SetValue(42); });
    // SetValue has returned after the join, so the check below does not depend on timing.
    coreThread.join();
    EXPECT_FALSE(outcome.done); // posted, not resumed on the Core thread

    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.done; }, 5000));
    EXPECT_EQ(outcome.value, 42);
    EXPECT_EQ(outcome.resumedOn, QCoreApplication::instance()->thread());
}

TEST(AwaitCoreTest, RethrowsTheErrorAtTheAwait)
{
    core::AsyncResultSource<int> source;
    Outcome outcome;
    Await(source.Result(), &outcome);
    std::thread coreThread(
        [&] { source.SetException(std::make_exception_ptr(std::runtime_error("refused"))); });
    coreThread.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.done; }, 5000));
    EXPECT_EQ(outcome.error, "refused");
}

TEST(AwaitCoreTest, AnAlreadyCompleteResultContinuesAtOnce)
{
    core::AsyncResultSource<int> source;
    source.SetValue(7);
    Outcome outcome;
    Await(source.Result(), &outcome);
    // No event loop has run since the call, so the coroutine must have finished inside it.
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(outcome.value, 7);
}

} // namespace
} // namespace harkel::ui
