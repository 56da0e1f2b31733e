#pragma once

#include <cstdint>

namespace harkel::core {

// Where a directory lives: its device and inode numbers (on Windows the volume serial number and
// the file index).
struct DirectoryIdentity
{
    std::int64_t VolumeId = 0;
    std::int64_t FileId = 0;

    bool operator==(const DirectoryIdentity&) const = default;
};

} // namespace harkel::core
