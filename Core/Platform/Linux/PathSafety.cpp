#include "Core/Platform/PathSafety.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace harkel::core {

namespace {

// True when the path, as the kernel resolves it without following a final link, is the root
// directory itself.
bool NamesTheRootDirectory(const std::string& path)
{
    struct stat root = {};
    struct stat target = {};
    return ::stat("/", &root) == 0 && ::lstat(path.c_str(), &target) == 0 &&
           root.st_dev == target.st_dev && root.st_ino == target.st_ino;
}

} // namespace

std::string PathSafety::CurrentDirectory()
{
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()))
            return buffer.data();
        if (errno != ERANGE)
            throw std::system_error(errno, std::generic_category(),
                                    "The working directory is unknown");
        buffer.resize(buffer.size() * 2);
    }
}

std::string PathSafety::EnsureSafeToDelete(const std::string& path)
{
    return EnsureSafeToDeleteOnPosix(path, NamesTheRootDirectory);
}

} // namespace harkel::core
