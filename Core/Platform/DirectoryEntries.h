#pragma once

#include <string>
#include <vector>

namespace harkel::core {

// Small questions about folders outside a scan, answered on the system's own bytes: a Linux name
// need not be UTF-8, and is neither dropped nor changed.
//
// Stateless; any thread. Blocks on the file system.
class DirectoryEntries
{
public:
    // The names of the regular files (or links to them) directly in the folder, in no particular
    // order; none when the folder cannot be read.
    static std::vector<std::string> RegularFileNames(const std::string& folder);

    // Whether the path names a directory (a link to one is followed).
    static bool IsDirectory(const std::string& path);
};

} // namespace harkel::core
