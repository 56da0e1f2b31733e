#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace harkel::core {

// The device id (st_dev) of the directory or file a path leads to, symbolic links followed, so
// a mount point yields the device of the file system mounted there. Volume ids are only
// compared and used in hard-link keys, never shown.
//
// Thread-safe and stateless. Never throws: absent when the path cannot be examined.
class VolumeIdResolver
{
public:
    static std::optional<std::int64_t> Resolve(const std::string& path);
};

} // namespace harkel::core
