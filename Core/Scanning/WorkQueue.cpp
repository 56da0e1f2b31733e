/*
 * Passes items from writers to waiting readers through one deque and a completion flag, both
 * guarded by the same mutex. Writers change them under the lock and notify after releasing it, so
 * a woken reader need not wait for the notifier. Once completed, new items are dropped silently.
 */
#include "Core/Scanning/WorkQueue.h"

#include "Core/Platform/OperationCanceled.h"

namespace harkel::core {

void WorkQueue::Push(WorkItem item)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_completed)
            return;
        m_items.push_back(std::move(item));
    }
    m_changed.notify_one();
}

void WorkQueue::PushRange(std::vector<WorkItem>&& items)
{
    if (items.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_completed)
            return;
        for (WorkItem& item : items)
            m_items.push_back(std::move(item));
    }
    // The moved-from elements still count, so size() is the number queued.
    if (items.size() == 1)
        m_changed.notify_one();
    else
        m_changed.notify_all();
}

std::optional<WorkItem> WorkQueue::Pop(std::stop_token token)
{
    std::unique_lock lock(m_mutex);
    // The wait below returns true for a queued item even after a stop, so a stop is tested first.
    if (token.stop_requested())
        throw OperationCanceled();
    if (!m_changed.wait(lock, token, [&] { return !m_items.empty() || m_completed; }))
        throw OperationCanceled();
    if (m_items.empty())
        return std::nullopt;
    WorkItem item = std::move(m_items.front());
    m_items.pop_front();
    return item;
}

void WorkQueue::Complete()
{
    {
        std::lock_guard lock(m_mutex);
        m_completed = true;
    }
    m_changed.notify_all();
}

bool WorkQueue::IsCompleted() const
{
    std::lock_guard lock(m_mutex);
    return m_completed;
}

std::size_t WorkQueue::Size() const
{
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

} // namespace harkel::core
