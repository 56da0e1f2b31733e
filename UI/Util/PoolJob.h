#pragma once

#include <QRunnable>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <utility>

namespace harkel::ui {

// Runs a job on a thread pool (Qt's global one unless told), as QThreadPool::start does, with
// the hand-off made through an atomic of our own. Qt's queue already orders it; the atomic is for
// ThreadSanitizer, which cannot see into a Qt that was not built with it and would take the
// job's captures, written here and read on the pool, for a race.
class PoolJob final : public QRunnable
{
public:
    static void Start(std::function<void()> job, QThreadPool* pool = QThreadPool::globalInstance())
    {
        pool->start(new PoolJob(std::move(job)));
    }

    void run() override
    {
        (void)m_published.load(std::memory_order_acquire);
        m_job();
    }

private:
    explicit PoolJob(std::function<void()> job) : m_job(std::move(job))
    {
        m_published.store(true, std::memory_order_release);
    }

    std::function<void()> m_job;
    std::atomic<bool> m_published{false};
};

} // namespace harkel::ui
