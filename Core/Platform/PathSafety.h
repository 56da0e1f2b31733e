#pragma once

#include <string>

namespace harkel::core {

// The guard every delete passes first.
class PathSafety
{
public:
    // Throws PlatformShellException when the path is empty or blank, is not a valid path, or
    // resolves to a file-system root: lexically (".", ".." and doubled separators removed,
    // relative paths taken against the working directory; "/", "//", "/tmp/.." all count) or
    // physically (it names the root directory itself, through links in its parent parts or a
    // bind mount of it). Messages quote the path as given.
    static void EnsureSafeToDelete(const std::string& path);

    // The absolute form of a path with ".", ".." and doubled separators removed and no trailing
    // separator ("/" for the root); links are not resolved. Throws std::invalid_argument for a
    // path holding a NUL character and std::system_error when the working directory is unknown.
    static std::string NormalizeAbsolute(const std::string& path);
};

} // namespace harkel::core
