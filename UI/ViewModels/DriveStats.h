#pragma once

#include <cstdint>

namespace harkel::ui {

// Used, free and total bytes of the file system that holds a scan root: the progress bar's
// expected total, the status text's free part and the treemap's free-space tile. Free is what
// an unprivileged user may still write; used is total minus that. A plain value.
struct DriveStats
{
    std::int64_t UsedBytes = 0;
    std::int64_t FreeBytes = 0;
    std::int64_t TotalBytes = 0;

    bool operator==(const DriveStats&) const = default;
};

} // namespace harkel::ui
