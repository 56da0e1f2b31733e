#pragma once

#include "Support/ScanTestHelpers.h"
#include "UI/Util/PoolJob.h"

#include <QThreadPool>

namespace harkel::test {

// Holds the global thread pool down to one thread, busy until Release: jobs started meanwhile
// wait in the pool's queue, so a test decides when they run. The destructor releases the thread,
// waits for every job and gives the pool back its threads.
class HeldPool
{
public:
    HeldPool() : m_maxThreads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        ui::PoolJob::Start([gate = &m_gate] { gate->Pass(); });
        m_gate.WaitArrived();
    }
    ~HeldPool()
    {
        Release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_maxThreads);
    }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    void Release() { m_gate.Open(); }

private:
    int m_maxThreads;
    Gate m_gate;
};

} // namespace harkel::test
