/*
 * Checks that a result, completed once by its source, reaches waiters and continuations as a value
 * or as an exception.
 */
#include "Core/Platform/AsyncResult.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace harkel::core {
namespace {

TEST(AsyncResultTest, DeliversValueToContinuationAndWaiters)
{
    AsyncResultSource<int> source;
    AsyncResult<int> result = source.Result();
    int seen = 0;
    result.OnReady([&] { seen = result.Get(); });
    EXPECT_FALSE(result.IsReady());
    std::jthread producer([&] { source.SetValue(42); });
    EXPECT_EQ(result.Get(), 42);
    // Get may return before the continuation has run on the producer's thread, so seen is read
    // only after the join.
    producer.join();
    EXPECT_EQ(seen, 42);
    EXPECT_FALSE(source.SetValue(7)) << "completes once";
    EXPECT_EQ(result.Get(), 42);
}

TEST(AsyncResultTest, RethrowsTheErrorAndRunsLateContinuationsAtOnce)
{
    AsyncResultSource<void> source;
    source.SetException(std::make_exception_ptr(std::logic_error("bad")));
    AsyncResult<void> result = source.Result();
    bool ran = false;
    // The result is already complete, so the continuation runs before OnReady returns.
    result.OnReady([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_THROW(result.Get(), std::logic_error);
    EXPECT_NE(result.Error(), nullptr);
}

} // namespace
} // namespace harkel::core
