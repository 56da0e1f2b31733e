#pragma once

#include <chrono>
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

    std::int32_t WorkerCount = DefaultWorkerCount(); // worker threads; see EffectiveWorkerCount
    bool FollowSymlinks = false;           // enter directories reached through a symbolic link
    bool CrossFilesystemBoundaries = true; // enter directories on another file system
    // Directories not to enter, wherever they lie: mounts the user left out and pseudo file
    // systems, also a bind mount on the device of its parent.
    std::vector<std::string> ExcludedMountPaths;
    // From the start to the first progress report, and from the end of each to the next; tests
    // shorten it rather than wait.
    std::chrono::milliseconds ProgressInterval{250};

    // The processors this process may run on, at least 1.
    static std::int32_t DefaultWorkerCount();

    // The most workers a scan starts: 4 per processor, at least 64. More only cost memory and
    // system resources, and a count read from a settings file can be anything.
    static std::int32_t MaxWorkerCount();

    // The workers a scan really starts: WorkerCount clamped to 1…MaxWorkerCount().
    std::int32_t EffectiveWorkerCount() const;

    // One shared instance with every default.
    static const ScanOptions& Default();

    bool operator==(const ScanOptions&) const = default;
};

} // namespace harkel::core
