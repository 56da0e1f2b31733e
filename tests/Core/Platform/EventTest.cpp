/*
 * Checks that handlers run in the order they subscribed until their token is withdrawn, and that
 * the handler list may change while another thread raises the event.
 */
#include "Core/Platform/Event.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace harkel::core {
namespace {

TEST(EventTest, RaisesCurrentHandlersInOrder)
{
    Event<int> event;
    std::vector<int> calls;
    event.Raise(1); // nobody: nothing
    const auto a = event.Subscribe([&](int v) { calls.push_back(v); });
    // The token is dropped, yet the handler stays subscribed: 3 still gives 30 after the first one
    // has left.
    event.Subscribe([&](int v) { calls.push_back(v * 10); });
    event.Raise(2);
    EXPECT_TRUE(event.Unsubscribe(a));
    EXPECT_FALSE(event.Unsubscribe(a));
    event.Raise(3);
    EXPECT_EQ(calls, (std::vector<int>{2, 20, 30}));
}

TEST(EventTest, SubscribingWhileRaisingFromAnotherThreadIsSafe)
{
    Event<> event;
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    std::jthread raiser([&] {
        while (!stop.load())
            event.Raise();
    });
    for (int i = 0; i < 200; ++i) {
        const auto token = event.Subscribe([&] { calls.fetch_add(1); });
        event.Unsubscribe(token);
    }
    // The raiser loops until it sees this flag, so joining before setting it would never return.
    stop = true;
    raiser.join();
    EXPECT_FALSE(event.HasSubscribers());
}

} // namespace
} // namespace harkel::core
