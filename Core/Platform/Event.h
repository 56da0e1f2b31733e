#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace harkel::core {

// A multicast event: handlers subscribed from any thread, raised on the raising thread.
//
// Thread-safe. Subscribe and Unsubscribe replace the immutable handler list with a
// compare-and-swap and never block a raise; Raise calls the handlers of the list current at
// that moment, in subscription order. Raising with no subscribers costs one atomic load.
// Replaced lists stay allocated until the event dies, so a raise that is still walking an old
// list is never left dangling; subscriptions are rare (a few per scan), so this costs little.
//
// Memory ordering: the list is published with release and read with acquire, so a raise sees a
// fully built list.
template <typename... Args> class Event
{
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    ~Event()
    {
        const List* list = m_current.load(std::memory_order_acquire);
        while (list) {
            const List* previous = list->previous;
            delete list;
            list = previous;
        }
    }

    // Returns the token that Unsubscribe takes.
    Token Subscribe(Handler handler)
    {
        const Token token = NextToken();
        Replace([&](std::vector<Entry>& handlers) {
            handlers.push_back({token, handler});
            return true;
        });
        return token;
    }

    // False when the token is not subscribed (any more).
    bool Unsubscribe(Token token)
    {
        return Replace([&](std::vector<Entry>& handlers) {
            for (auto it = handlers.begin(); it != handlers.end(); ++it) {
                if (it->token == token) {
                    handlers.erase(it);
                    return true;
                }
            }
            return false;
        });
    }

    bool HasSubscribers() const
    {
        const List* list = m_current.load(std::memory_order_acquire);
        return list && !list->handlers.empty();
    }

    // Calls the handlers subscribed at this moment on the calling thread. A handler that throws
    // ends the raise; the exception reaches the caller.
    void Raise(Args... args) const
    {
        const List* list = m_current.load(std::memory_order_acquire);
        if (!list)
            return;
        for (const Entry& entry : list->handlers)
            entry.handler(args...);
    }

private:
    struct Entry
    {
        Token token;
        Handler handler;
    };
    struct List
    {
        std::vector<Entry> handlers;
        const List* previous; // the list this one replaced; kept alive, freed with the event
    };

    static Token NextToken()
    {
        static std::atomic<Token> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }

    template <typename Edit> bool Replace(Edit edit)
    {
        const List* current = m_current.load(std::memory_order_acquire);
        for (;;) {
            auto next = std::make_unique<List>();
            if (current)
                next->handlers = current->handlers;
            if (!edit(next->handlers))
                return false;
            next->previous = current;
            if (m_current.compare_exchange_weak(current, next.get(), std::memory_order_acq_rel,
                                                std::memory_order_acquire)) {
                next.release();
                return true;
            }
        }
    }

    std::atomic<const List*> m_current{nullptr};
};

} // namespace harkel::core
