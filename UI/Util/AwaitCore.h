#pragma once

#include "Core/Platform/AsyncResult.h"

#include <QMetaObject>
#include <QObject>
#include <coroutine>
#include <type_traits>
#include <utility>

namespace harkel::ui {

// Awaits a Core AsyncResult inside a coroutine and resumes it on the awaiting thread (the UI
// thread), never on the Core thread that completed the result:
//
//     core::AsyncResult<bool> answer = shell->RelaunchElevated(root);
//     const bool relaunched = co_await AwaitCore(std::move(answer));
//
// Keep the call that makes the result out of the co_await expression, as above: g++ 12 gets
// the lifetime of temporaries with destructors inside a co_await expression wrong (an argument
// passed by value to that call was seen freed after the suspension).
//
// The value is returned, an error rethrown at the co_await. A result that is already complete
// continues at once, without a trip through the event loop. The awaiting thread must run an
// event loop. The resumption is posted to a small receiver object that lives on that thread
// until it has run; should the event loop end first, the suspended coroutine is simply never
// resumed.
template <typename T> class CoreResultAwaiter
{
public:
    explicit CoreResultAwaiter(core::AsyncResult<T> result) : m_result(std::move(result)) {}

    bool await_ready() const { return m_result.IsReady(); }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        auto* receiver = new QObject; // on the awaiting thread; deletes itself after resuming
        m_result.OnReady([receiver, awaiting] {
            QMetaObject::invokeMethod(
                receiver,
                [receiver, awaiting] {
                    receiver->deleteLater();
                    awaiting.resume();
                },
                Qt::QueuedConnection);
        });
    }

    T await_resume() const
    {
        if constexpr (std::is_void_v<T>)
            m_result.Get();
        else
            return m_result.Get();
    }

private:
    core::AsyncResult<T> m_result;
};

template <typename T> CoreResultAwaiter<T> AwaitCore(core::AsyncResult<T> result)
{
    return CoreResultAwaiter<T>(std::move(result));
}

} // namespace harkel::ui
