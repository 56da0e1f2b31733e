#pragma once

#include <cstdint>

namespace harkel::core {

// One progress report of a scan. The fields are read one after another, so a report is not a
// consistent snapshot.
struct ScanProgress
{
    std::int64_t TotalBytes = 0;
    std::int64_t TotalItems = 0;
    std::int32_t DirectoriesPending = 0; // queued and not finished, including those being listed
    std::int32_t WorkersBusy = 0;        // workers listing a directory right now
    std::int32_t IssueCount = 0;
    bool HasPermissionDenied = false;

    bool operator==(const ScanProgress&) const = default;
};

} // namespace harkel::core
