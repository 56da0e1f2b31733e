#pragma once

#include <ctime>

namespace harkel::core {

// The local time zone as the system knows it.
class LocalTime
{
public:
    struct Fields
    {
        std::tm Time = {};      // calendar fields in local time
        long OffsetSeconds = 0; // local time minus UTC
    };

    // A moment in local time; all zero when the system cannot tell. Thread-safe.
    static Fields At(std::time_t when);
};

} // namespace harkel::core
