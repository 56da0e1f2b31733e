#include "Core/Platform/CurrentThread.h"

#include <algorithm>
#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace harkel::core {

namespace {
// Nice steps added to the thread's own value: clearly behind interactive work, yet far from the
// idle class, so a scan on a busy machine still makes progress.
constexpr int PriorityDrop = 5;
constexpr int LowestNice = 19;
constexpr std::size_t MaxNameBytes = 15;
} // namespace

void CurrentThread::SetName(std::string_view name)
{
    const std::string cut(name.substr(0, MaxNameBytes));
    ::pthread_setname_np(::pthread_self(), cut.c_str());
}

void CurrentThread::LowerPriority()
{
    // On Linux the nice value of PRIO_PROCESS with a thread id belongs to that thread alone.
    const auto thread = static_cast<id_t>(::gettid());
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0)
        return;
    ::setpriority(PRIO_PROCESS, thread, std::min(current + PriorityDrop, LowestNice));
}

int CurrentThread::AvailableProcessorCount()
{
    // The affinity mask, not every processor of the machine.
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace harkel::core
