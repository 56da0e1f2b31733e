/*
 * Derives worker counts from the processors this process may use, and brings a configured count
 * into range.
 */
#include "Core/Scanning/ScanOptions.h"

#include "Core/Platform/CurrentThread.h"

#include <algorithm>

namespace harkel::core {

std::int32_t ScanOptions::DefaultWorkerCount()
{
    return CurrentThread::AvailableProcessorCount();
}

std::int32_t ScanOptions::MaxWorkerCount()
{
    // With 8 processors the limit is 64; with 32 it is 128.
    return std::max(4 * DefaultWorkerCount(), 64);
}

std::int32_t ScanOptions::EffectiveWorkerCount() const
{
    return std::clamp(WorkerCount, 1, MaxWorkerCount());
}

const ScanOptions& ScanOptions::Default()
{
    static const ScanOptions defaults;
    return defaults;
}

} // namespace harkel::core
