#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace harkel::core {

template <typename T> class AsyncResultSource;

// The result of a Core operation that completes later, on a thread of Core's own: a value or
// an error. Callers either register one continuation (OnReady, run on the completing thread, or
// at once when already complete) and hand it on to their own thread, or block in Wait/Get
// (tests, benchmarks, command-line tools; never the UI thread).
//
// Thread-safe. The result is set once; OnReady may be called once.
template <typename T> class AsyncResult
{
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    AsyncResult() = default;

    bool IsValid() const { return m_state != nullptr; }

    bool IsReady() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->ready;
    }

    void OnReady(std::function<void()> continuation) const
    {
        {
            std::lock_guard lock(m_state->mutex);
            if (!m_state->ready) {
                m_state->continuation = std::move(continuation);
                return;
            }
        }
        continuation();
    }

    void Wait() const
    {
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return m_state->ready; });
    }

    template <typename Rep, typename Period>
    bool WaitFor(std::chrono::duration<Rep, Period> timeout) const
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, timeout, [&] { return m_state->ready; });
    }

    // Waits, then returns the value or rethrows the error.
    Value Get() const
    {
        Wait();
        std::lock_guard lock(m_state->mutex);
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return *m_state->value;
    }

    // The error when complete with one, else null. Does not wait.
    std::exception_ptr Error() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->error;
    }

private:
    friend class AsyncResultSource<T>;

    struct State
    {
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool ready = false;
        std::optional<Value> value;
        std::exception_ptr error;
        std::function<void()> continuation;
    };

    explicit AsyncResult(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};

// The producing side of an AsyncResult. Complete it exactly once; later calls are ignored.
template <typename T> class AsyncResultSource
{
public:
    using Value = typename AsyncResult<T>::Value;

    AsyncResultSource() : m_state(std::make_shared<typename AsyncResult<T>::State>()) {}

    AsyncResult<T> Result() const { return AsyncResult<T>(m_state); }

    bool SetValue(Value value = {}) { return Complete(std::move(value), nullptr); }
    bool SetException(std::exception_ptr error) { return Complete(std::nullopt, std::move(error)); }

private:
    bool Complete(std::optional<Value> value, std::exception_ptr error)
    {
        std::function<void()> continuation;
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->ready)
                return false;
            m_state->ready = true;
            m_state->value = std::move(value);
            m_state->error = std::move(error);
            continuation = std::move(m_state->continuation);
            m_state->changed.notify_all();
        }
        if (continuation)
            continuation();
        return true;
    }

    std::shared_ptr<typename AsyncResult<T>::State> m_state;
};

} // namespace harkel::core
