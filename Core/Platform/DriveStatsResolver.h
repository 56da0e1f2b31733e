#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace harkel::core {

// The space of the file system whose root is a given folder.
//
// Thread-safe and stateless; may block on a slow or hung file system (a dead network mount), so
// callers ask from a worker thread. Never throws.
class DriveStatsResolver
{
public:
    struct Result
    {
        std::int64_t UsedBytes = 0; // total minus free
        std::int64_t FreeBytes = 0; // what an unprivileged user may still write
        std::int64_t TotalBytes = 0;

        bool operator==(const Result&) const = default;
    };

    // The space when the absolute path (no trailing separator but the root's own) is the very
    // root of its file system: "/" or a mount point on Linux, a drive root or a folder a volume
    // is mounted in on Windows. Absent for any other folder, a link to a root, or when the
    // system cannot tell.
    static std::optional<Result> ResolveRoot(const std::string& absolutePath);
};

} // namespace harkel::core
