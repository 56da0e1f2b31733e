#pragma once

#include "Core/Scanning/WorkItem.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace harkel::core {

// The work channel of one scan: an unbounded first-in-first-out queue of WorkItems with many
// writers and many readers.
//
// Thread-safe. A reader with nothing to take blocks on a condition variable (no spinning) and is
// woken by a write, by Complete or by its stop token. Every operation holds the one mutex for a
// few pointer moves; writing a whole listing's subdirectories at once takes it once. Memory
// ordering: the mutex orders each item's contents before its reader.
class WorkQueue
{
public:
    void Push(WorkItem item);
    void PushRange(std::vector<WorkItem>&& items);

    // The next item; waits while the queue is empty and not completed. Nothing once it is
    // completed and empty. Throws OperationCanceled when the token is stopped before or during
    // the wait (even if items are queued).
    std::optional<WorkItem> Pop(std::stop_token token);

    // No more writes: waiting readers wake, take what is left and then get nothing.
    void Complete();

    bool IsCompleted() const;
    std::size_t Size() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<WorkItem> m_items; // guarded by m_mutex
    bool m_completed = false;     // guarded by m_mutex
};

} // namespace harkel::core
