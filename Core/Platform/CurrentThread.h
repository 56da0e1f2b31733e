#pragma once

#include <string_view>

namespace harkel::core {

// Traits of the calling thread as the operating system sees them. Best effort: failures are
// ignored, since a thread works the same without a name or a lower priority.
class CurrentThread
{
public:
    // The OS allows 15 bytes; a longer name is cut there.
    static void SetName(std::string_view name);

    // Below normal, so that long background work leaves the UI responsive.
    static void LowerPriority();

    // How many processors the thread may run on (its affinity, where the system has one), at
    // least 1: a process pinned to two cores gains nothing from eight workers.
    static int AvailableProcessorCount();
};

} // namespace harkel::core
