#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace harkel::core {

// How one scan walks its tree. A value: change a copy.
struct ScanOptions
{
    // Paths in ExcludedMountPaths match only byte for byte (case and trailing "/" included).
    using ExcludedMountPathComparer = std::equal_to<std::string_view>;

    std::int32_t WorkerCount = DefaultWorkerCount(); // worker threads; callers give at least 1
    bool FollowSymlinks = false;           // enter directories reached through a symbolic link
    bool CrossFilesystemBoundaries = true; // enter directories on another file system
    std::vector<std::string> ExcludedMountPaths; // directories on another file system not to enter

    // The processors this process may run on, at least 1.
    static std::int32_t DefaultWorkerCount();

    // One shared instance with every default.
    static const ScanOptions& Default();

    bool IsExcludedMountPath(std::string_view path) const;

    bool operator==(const ScanOptions&) const = default;
};

} // namespace harkel::core
