/*
 * Answers what a folder holds and whether a path is a folder, following links in both. A failed
 * lookup gives an empty list or false, not an error.
 */
#include "Core/Platform/DirectoryEntries.h"

#include <dirent.h>
#include <sys/stat.h>

namespace harkel::core {

std::vector<std::string> DirectoryEntries::RegularFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return names;
    while (const dirent* entry = ::readdir(directory)) {
        struct stat info = {};
        // Flag 0 follows links: one to a regular file is listed, a dangling one is not.
        if (::fstatat(::dirfd(directory), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
            names.emplace_back(entry->d_name);
    }
    ::closedir(directory);
    return names;
}

bool DirectoryEntries::IsDirectory(const std::string& path)
{
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace harkel::core
