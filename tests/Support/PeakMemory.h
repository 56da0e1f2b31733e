#pragma once

namespace harkel::test {

// The peak resident memory of this process, from /proc/self/status.
class PeakMemory
{
public:
    // Makes the current resident memory the peak; false where the system does not allow it, and
    // under ThreadSanitizer, whose shadow memory swamps the figures.
    static bool Reset();
    // The peak since the last reset, in KiB; -1 when unknown.
    static long KiB();
};

} // namespace harkel::test
