/*
 * Resets and reads this process's peak resident memory through files under /proc/self.
 */
#include "Support/PeakMemory.h"

#include <fstream>
#include <string>

namespace harkel::test {

bool PeakMemory::Reset()
{
#if defined(__SANITIZE_THREAD__)
    return false;
#else
    return static_cast<bool>(std::ofstream("/proc/self/clear_refs").write("5", 1));
#endif
}

long PeakMemory::KiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // stol skips the blanks after the label and stops at the unit.
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    }
    return -1;
}

} // namespace harkel::test
