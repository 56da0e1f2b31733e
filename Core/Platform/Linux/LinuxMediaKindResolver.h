#pragma once

#include "Core/Scanning/MountInfo.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harkel::core {

// Tells the medium behind a block device from its name and the kernel's "rotational" attribute.
// Stateless and thread-safe; the attribute files are read through the reader given, so tests
// can feed it a fake /sys.
class LinuxMediaKindResolver
{
public:
    // Path → the whole file as text, or absent when it cannot be read.
    using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

    // Unknown unless the device is "/dev/<name>" with no further slash. NVMe devices are told
    // by name alone; for the others "/sys/block/<candidate>/queue/rotational" decides: "1" is
    // Hdd, "0" is Ssd.
    static MediaKind Resolve(const std::optional<std::string>& device, const FileReader& reader);

    // The device name itself, then its disk's name when that differs and is not empty.
    static std::vector<std::string> Candidates(const std::string& name);

    // The disk of a partition name: sda1 → sda, mmcblk0p1 → mmcblk0, nvme0n1p2 → nvme0n1.
    static std::string StripPartitionSuffix(std::string_view name);
};

} // namespace harkel::core
