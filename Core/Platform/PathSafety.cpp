#include "Core/Platform/PathSafety.h"

#include "Core/Platform/PlatformShellException.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace harkel::core {

namespace {

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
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

void PathSafety::EnsureSafeToDelete(const std::string& path)
{
    if (path.empty() || IsBlank(path))
        throw PlatformShellException("Refusing to delete: path is empty.");

    std::string absolute;
    try {
        absolute = NormalizeAbsolute(path);
    } catch (const std::exception& e) {
        throw PlatformShellException("Refusing to delete: path '" + path +
                                         "' is not a valid filesystem path: " + e.what(),
                                     std::current_exception());
    }

    bool isRoot = absolute == "/";
#if !defined(_WIN32)
    isRoot = isRoot || NamesTheRootDirectory(path) || NamesTheRootDirectory(absolute);
#endif
    if (isRoot)
        throw PlatformShellException("Refusing to delete: path '" + path +
                                     "' resolves to a filesystem root.");
}

} // namespace harkel::core
