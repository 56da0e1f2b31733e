#include "Core/Platform/PathSafety.h"

#include "Core/Platform/PathText.h"
#include "Core/Platform/PlatformShellException.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(__linux__)
#include "Core/Platform/Linux/MountIdentity.h"
#endif

namespace harkel::core {

namespace {

bool HasParentComponent(const std::string& path)
{
    std::size_t at = 0;
    for (;;) {
        const std::size_t slash = path.find('/', at);
        if (path.compare(at, slash == std::string::npos ? std::string::npos : slash - at, "..") ==
            0)
            return true;
        if (slash == std::string::npos)
            return false;
        at = slash + 1;
    }
}

std::string CurrentDirectory()
{
#if defined(_WIN32)
    throw std::system_error(std::make_error_code(std::errc::function_not_supported));
#else
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()))
            return buffer.data();
        if (errno != ERANGE)
            throw std::system_error(errno, std::generic_category(),
                                    "The working directory is unknown");
        buffer.resize(buffer.size() * 2);
    }
#endif
}

#if !defined(_WIN32)
// True when the path, as the kernel resolves it without following a final link, is the root
// directory itself.
bool NamesTheRootDirectory(const std::string& path)
{
    struct stat root
    {
    };
    struct stat target
    {
    };
    return ::stat("/", &root) == 0 && ::lstat(path.c_str(), &target) == 0 &&
           root.st_dev == target.st_dev && root.st_ino == target.st_ino;
}
#endif

#if defined(__linux__)
// True when the absolute, normal path names the top of a mount. Its parent is opened following
// links, as the delete does; a path that cannot be examined is left to the delete to report.
bool IsMountPoint(const std::string& absolute)
{
    const std::size_t slash = absolute.rfind('/');
    const std::string parentPath = slash == 0 ? "/" : absolute.substr(0, slash);
    const int parent = ::open(parentPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    bool mountPoint = false;
    try {
        const MountIdentity parentId = MountIdentity::Of(parent, "");
        const MountIdentity itemId = MountIdentity::Of(parent, absolute.c_str() + slash + 1);
        mountPoint = itemId.OnAnotherMountThan(parentId);
    } catch (const std::system_error&) {
    }
    ::close(parent);
    return mountPoint;
}
#endif

} // namespace

std::string PathSafety::NormalizeAbsolute(const std::string& path)
{
    if (path.find('\0') != std::string::npos)
        throw std::invalid_argument("Null character in path.");
    const std::string absolute = path.starts_with('/') ? path : CurrentDirectory() + "/" + path;

    std::vector<std::string_view> parts;
    std::string_view rest = absolute;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty())
        return "/";
    std::string normalized;
    for (const std::string_view part : parts) {
        normalized += '/';
        normalized += part;
    }
    return normalized;
}

std::string PathSafety::EnsureSafeToDelete(const std::string& path)
{
    if (PathText::IsBlank(path))
        throw PlatformShellException("Refusing to delete: path is empty.");
    const auto refuse = [&path](const std::string& why) {
        return PlatformShellException("Refusing to delete: path '" + PathText::ForMessage(path) +
                                          "' " + why,
                                      std::current_exception());
    };

    std::string absolute;
    try {
        absolute = NormalizeAbsolute(path);
    } catch (const std::exception& e) {
        throw refuse(std::string("is not a valid filesystem path: ") + e.what());
    }

    bool isRoot = absolute == "/";
#if !defined(_WIN32)
    isRoot = isRoot || NamesTheRootDirectory(path) || NamesTheRootDirectory(absolute);
#endif
    if (isRoot)
        throw refuse("resolves to a filesystem root.");
    // The lexical form drops "x/.." while the kernel follows x first when it is a link: the two
    // would name different items, so neither is guessed at.
    if (HasParentComponent(path))
        throw refuse("has a '..' component.");
#if defined(__linux__)
    if (IsMountPoint(absolute))
        throw refuse("is a mount point.");
#endif
    return absolute;
}

} // namespace harkel::core
