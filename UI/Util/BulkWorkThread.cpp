/*
 * Runs bulk jobs one at a time on a single lasting thread.
 */
#include "UI/Util/BulkWorkThread.h"

#include "Core/Platform/SystemHeap.h"
#include "UI/Util/PoolJob.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace harkel::ui {

QThreadPool* BulkWorkThread::Pool()
{
    // The application owns the pool and deletes it; QPointer then turns null instead of dangling.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(-1); // its arena keeps what the next list reuses
    }
    return pool;
}

void BulkWorkThread::ReturnFreeMemoryLater()
{
    PoolJob::Start([] { core::SystemHeap::ReturnFreeMemory(); }, Pool());
}

} // namespace harkel::ui
