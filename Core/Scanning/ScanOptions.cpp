#include "Core/Scanning/ScanOptions.h"

#include <algorithm>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace harkel::core {

std::int32_t ScanOptions::DefaultWorkerCount()
{
#ifdef __linux__
    // The affinity mask, not every processor of the machine: a process pinned to two cores
    // gains nothing from eight workers.
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, static_cast<std::int32_t>(std::thread::hardware_concurrency()));
}

std::int32_t ScanOptions::MaxWorkerCount()
{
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
