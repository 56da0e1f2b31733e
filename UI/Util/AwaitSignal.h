#pragma once

#include <QMetaObject>
#include <QObject>
#include <coroutine>
#include <optional>
#include <type_traits>
#include <variant>

namespace harkel::ui {

namespace detail {
template <typename... Args> struct SignalValue
{
    using Type = std::monostate;
};
template <typename Arg> struct SignalValue<Arg>
{
    using Type = std::decay_t<Arg>;
};
} // namespace detail

// Awaits the next emission of a signal inside a coroutine, and ends as well when the sender is
// destroyed before it emits (an awaiter that only listens to the signal would wait forever):
//
//     SignalAwaiter<QDialog, int> finished = AwaitSignal(dialog, &QDialog::finished);
//     const std::optional<int> code = co_await finished;
//
// The answer is the signal's argument (std::monostate for a signal without one), absent when
// the sender was destroyed first or was null to begin with. Signals with more than one argument
// are not supported.
//
// UI thread (any thread with an event loop): the coroutine resumes through the awaiting
// thread's event loop, never inside the emission or the sender's destruction, so it may delete
// the sender at once. The resumption is posted to a small receiver object on that thread; should
// the event loop end first, the coroutine is simply never resumed.
template <typename Sender, typename... Args> class SignalAwaiter
{
    static_assert(sizeof...(Args) <= 1, "signals of at most one argument");

public:
    using Value = typename detail::SignalValue<Args...>::Type;

    SignalAwaiter(Sender* sender, void (Sender::*signal)(Args...))
        : m_sender(sender), m_signal(signal)
    {}

    bool await_ready() const { return m_sender == nullptr; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        auto* receiver = new QObject; // deletes itself after resuming
        // Whichever comes first ends the wait; the other is cut off.
        auto finish = [this, receiver, awaiting] {
            QObject::disconnect(m_emitted);
            QObject::disconnect(m_destroyed);
            QMetaObject::invokeMethod(
                receiver,
                [receiver, awaiting] {
                    receiver->deleteLater();
                    awaiting.resume();
                },
                Qt::QueuedConnection);
        };
        m_emitted = QObject::connect(m_sender, m_signal, receiver, [this, finish](Args... args) {
            if constexpr (sizeof...(Args) == 0)
                m_value.emplace();
            else
                m_value.emplace(args...);
            finish();
        });
        m_destroyed = QObject::connect(m_sender, &QObject::destroyed, receiver, finish);
    }

    std::optional<Value> await_resume() { return std::move(m_value); }

private:
    Sender* m_sender;
    void (Sender::*m_signal)(Args...);
    std::optional<Value> m_value;
    QMetaObject::Connection m_emitted;
    QMetaObject::Connection m_destroyed;
};

template <typename Sender, typename Object, typename... Args>
SignalAwaiter<Object, Args...> AwaitSignal(Sender* sender, void (Object::*signal)(Args...))
{
    static_assert(std::is_base_of_v<Object, Sender>);
    return SignalAwaiter<Object, Args...>(sender, signal);
}

} // namespace harkel::ui
