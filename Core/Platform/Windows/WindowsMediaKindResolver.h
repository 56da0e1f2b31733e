#pragma once

#include "Core/Platform/Windows/WindowsVolumeApi.h"
#include "Core/Scanning/MountInfo.h"

#include <cstdint>
#include <optional>
#include <string>

namespace harkel::core {

// The medium behind a Windows drive, from storage queries to the one physical disk that holds
// the volume. Stateless; called from worker threads only (the queries touch the device).
class WindowsMediaKindResolver
{
public:
    // The medium behind a drive root such as "C:\" or "D:"; Unknown for anything else (a folder,
    // a network share), for a volume spread over several disks, and whenever a query fails.
    // Never throws.
    static MediaKind Probe(const IWindowsVolumeApi& api, const std::string& path);

    // The disk's bus type byte (17 is NVMe); absent when the query fails.
    static std::optional<std::uint8_t> QueryBusType(const IWindowsVolumeApi& api,
                                                    IWindowsVolumeApi::Handle disk);
    // Whether the disk incurs a seek penalty (it rotates); absent when the query fails.
    static std::optional<bool> QuerySeekPenalty(const IWindowsVolumeApi& api,
                                                IWindowsVolumeApi::Handle disk);

    // NVMe by bus whatever its seek penalty; else a seek penalty is a rotating disk, none a
    // solid-state one, and an unknown penalty Unknown.
    static MediaKind Classify(std::optional<std::uint8_t> busType, std::optional<bool> seekPenalty);
};

} // namespace harkel::core
