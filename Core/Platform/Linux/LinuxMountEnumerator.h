#pragma once

#include "Core/Scanning/IMountEnumerator.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace harkel::core {

// Mounts from the kernel's table "/proc/mounts", sizes from statvfs, media from /sys/block.
//
// Stateless and thread-safe; every call reads the table afresh and caches nothing. Call it off
// the UI thread: statvfs on a dead network mount can hang.
class LinuxMountEnumerator final : public IMountEnumerator
{
public:
    LinuxMountEnumerator() = default;
    // Reads another table than "/proc/mounts" (tests).
    explicit LinuxMountEnumerator(std::string mountTablePath);

    std::vector<MountInfo> EnumerateUnder(const std::string& rootPath) const override;
    std::vector<MountInfo> EnumerateUnderUnsized(const std::string& rootPath) const override;
    std::vector<std::string> EnumerateAutoExcludedUnder(const std::string& rootPath) const override;
    std::vector<MountInfo> EnumerateAll() const override;

    // (total bytes, bytes available to an unprivileged user); (0, absent) when statvfs fails.
    static std::pair<std::int64_t, std::optional<std::int64_t>> TryStatVfs(const std::string& path);

    // The whole file, or absent on any failure.
    static std::optional<std::string> ReadSysFile(const std::string& path);

private:
    std::string m_mountTablePath = "/proc/mounts";
};

} // namespace harkel::core
