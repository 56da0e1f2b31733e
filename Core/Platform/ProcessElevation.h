#pragma once

namespace harkel::core {

// Whether this process runs with raised rights: as root on Linux, as an elevated administrator
// on Windows. Any thread; never throws (false when the system cannot tell).
class ProcessElevation
{
public:
    static bool IsElevated();
};

} // namespace harkel::core
