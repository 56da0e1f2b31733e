/*
 * Gives the device number of the file system holding a path, links followed, or nullopt when stat
 * fails.
 */
#include "Core/Platform/VolumeIdResolver.h"

#include <sys/stat.h>

namespace harkel::core {

std::optional<std::int64_t> VolumeIdResolver::Resolve(const std::string& path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_dev);
}

} // namespace harkel::core
