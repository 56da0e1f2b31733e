#pragma once

#include <cstdint>

namespace harkel::core {

// The state of a directory node (Pending, Scanning, Complete, Error) and the final state of a
// scan (Complete, Cancelled).
enum class ScanState : std::int32_t
{
    Pending = 0,
    Scanning = 1,
    Complete = 2,
    Cancelled = 3,
    Error = 4,
};

const char* ToString(ScanState state);

} // namespace harkel::core
