/*
 * Checks the order in which a WorkQueue hands out items, how blocked readers wake, and that a stop
 * request outranks queued items. Pop yields an item, an empty result once the queue is completed
 * and drained, or OperationCanceled when its token is stopped. The waiting cases run Pop through
 * std::async, whose get() passes on the result or the exception.
 */
#include "Core/Scanning/WorkQueue.h"

#include "Core/Platform/OperationCanceled.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace harkel::core {
namespace {

WorkItem Item(const std::string& path)
{
    return WorkItem{path, nullptr, std::nullopt, nullptr};
}

TEST(WorkQueueTest, HandsItemsOutInOrderThenNothingOnceCompleted)
{
    WorkQueue queue;
    queue.Push(Item("/a"));
    queue.PushRange({Item("/b"), Item("/c")});
    queue.Complete();
    queue.Push(Item("/late")); // refused: nobody reads a completed queue for new work
    for (const char* expected : {"/a", "/b", "/c"}) {
        auto item = queue.Pop({});
        ASSERT_TRUE(item);
        EXPECT_EQ(item->AbsolutePath, expected);
    }
    EXPECT_FALSE(queue.Pop({}));
}

TEST(WorkQueueTest, WaitingReadersWakeForItemsCompletionAndStops)
{
    WorkQueue queue;
    auto reader = std::async(std::launch::async, [&] { return queue.Pop({}); });
    queue.Push(Item("/x"));
    EXPECT_EQ(reader.get()->AbsolutePath, "/x");

    auto ender = std::async(std::launch::async, [&] { return queue.Pop({}); });
    std::stop_source stop;
    auto stopped = std::async(std::launch::async, [&] { return queue.Pop(stop.get_token()); });
    // ender waits on an empty token, which can never be stopped, so only Complete ends its wait.
    stop.request_stop();
    EXPECT_THROW(stopped.get(), OperationCanceled);
    queue.Complete();
    EXPECT_FALSE(ender.get());
}

TEST(WorkQueueTest, StoppedTokenFailsEvenWithItemsQueued)
{
    WorkQueue queue;
    queue.Push(Item("/x"));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(queue.Pop(stop.get_token()), OperationCanceled);
    // The throw must leave /x in the queue.
    EXPECT_EQ(queue.Size(), 1u);
}

} // namespace
} // namespace harkel::core
