/*
 * Decides whether a path may be deleted and returns the absolute form the delete is to act on. The
 * POSIX and Windows checks share one order: refuse blank input, normalize lexically, refuse a
 * root, then refuse a ".." in the text as given. Normalizing splits the path at its separators,
 * keeps a stack of components and joins them again; the Windows side first finds the root and puts
 * relative input under the given current folder. A failure to normalize surfaces as the exception
 * that Refusal builds, and no state is kept between calls.
 */
#include "Core/Platform/PathSafety.h"

#include "Core/Platform/PathText.h"
#include "Core/Platform/PlatformShellException.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace harkel::core {

namespace {

// Compares whole components, so "a..b" passes. For "a/../b" the second round has at = 2 and slash
// = 4, and those two characters match.
bool HasParentComponent(const std::string& path, const char* separators = "/")
{
    std::size_t at = 0;
    for (;;) {
        const std::size_t slash = path.find_first_of(separators, at);
        if (path.compare(at, slash == std::string::npos ? std::string::npos : slash - at, "..") ==
            0)
            return true;
        if (slash == std::string::npos)
            return false;
        at = slash + 1;
    }
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    }
    return true;
}

// The end of the component that starts at `at` in a path with "\" separators.
std::size_t ComponentEnd(const std::string& path, std::size_t at)
{
    const std::size_t end = path.find('\\', at);
    return end == std::string::npos ? path.size() : end;
}

// The length of the root of a Windows path with "\" separators: "C:\", "\\server\share",
// "\\?\C:\", "\\?\UNC\server\share" or "\\.\device"; 0 for a path relative to a folder, to the
// current drive ("\x") or to a drive's current folder ("C:x").
std::size_t WindowsRootLength(const std::string& path)
{
    if (path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\")) {
        std::size_t at = 4;
        // The prefix test above guarantees four characters, so substr cannot throw here.
        if (EqualsIgnoringAsciiCase(std::string_view(path).substr(at, 4), "UNC\\")) {
            at = ComponentEnd(path, at + 4); // server
            // For "\\?\UNC\server\share\x" the server ends at 14 and the share at 20, which is the
            // root's length; without a share the root ends after the server.
            return at < path.size() ? ComponentEnd(path, at + 1) : at;
        }
        const std::size_t end = ComponentEnd(path, at);
        const bool drive = end == at + 2 && IsDriveLetter(path[at]) && path[at + 1] == ':';
        // A drive's root takes in its backslash when there is one: "\\?\C:\x" has end = 6 and
        // gives 7, while a device name stops before the separator.
        return drive && end < path.size() ? end + 1 : end;
    }
    if (path.starts_with("\\\\")) {
        const std::size_t server = ComponentEnd(path, 2);
        // With no server name between the backslashes this is no share, and the normalizer then
        // treats the path as rooted on the current drive.
        if (server == 2)
            return 0;
        return server < path.size() ? ComponentEnd(path, server + 1) : server;
    }
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && path[2] == '\\')
        return 3;
    return 0;
}

// Has to run before normalizing, which would turn an empty path into the current folder itself.
void RefuseBlank(const std::string& path)
{
    if (PathText::IsBlank(path))
        throw PlatformShellException("Refusing to delete: path is empty.");
}

} // namespace

PlatformShellException PathSafety::Refusal(const std::string& path, const std::string& why)
{
    return PlatformShellException("Refusing to delete: path '" + PathText::ForMessage(path) + "' " +
                                      why,
                                  std::current_exception());
}

std::string PathSafety::NormalizeAbsoluteOnWindows(const std::string& path,
                                                   const std::string& currentDirectory,
                                                   std::string& root)
{
    if (path.find('\0') != std::string::npos)
        throw std::invalid_argument("Null character in path.");
    std::string absolute = path;
    std::replace(absolute.begin(), absolute.end(), '/', '\\');
    if (WindowsRootLength(absolute) == 0) {
        std::string current = currentDirectory;
        std::replace(current.begin(), current.end(), '/', '\\');
        const std::size_t currentRoot = WindowsRootLength(current);
        if (currentRoot == 0)
            throw std::invalid_argument("The current folder is not an absolute path.");
        const auto under = [](const std::string& folder, std::string_view rest) {
            return folder.ends_with('\\') ? folder + std::string(rest)
                                          : folder + '\\' + std::string(rest);
        };
        if (absolute.size() >= 2 && IsDriveLetter(absolute[0]) && absolute[1] == ':') {
            // Relative to a drive's current folder: this one's when it is on that drive.
            const std::string_view rest = std::string_view(absolute).substr(2);
            // With "C:\work" as the current folder, "C:x" becomes "C:\work\x" but "D:x" becomes
            // "D:\x", as the current folder of another drive is not known here.
            absolute = EqualsIgnoringAsciiCase(current.substr(0, 2), absolute.substr(0, 2))
                           ? under(current, rest)
                           : absolute.substr(0, 2) + "\\" + std::string(rest);
        } else if (absolute.starts_with('\\')) {
            // Under "C:\work" the path "\x" becomes "C:\\x"; the doubled separator yields an empty
            // part that the loop below drops.
            absolute = current.substr(0, currentRoot) + absolute;
        } else {
            absolute = under(current, absolute);
        }
    }
    const std::size_t rootLength = WindowsRootLength(absolute);
    if (rootLength == 0)
        throw std::invalid_argument("The path has no root.");
    root = absolute.substr(0, rootLength);

    // The parts are views into absolute, so that string must stay unchanged until they have been
    // joined.
    std::vector<std::string_view> parts;
    std::string_view rest = std::string_view(absolute).substr(rootLength);
    const bool literal = absolute.starts_with("\\\\?\\"); // taken by the system as it stands
    while (!rest.empty()) {
        const std::size_t slash = rest.find('\\');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || (!literal && part == "."))
            continue;
        if (!literal && part == "..") {
            // At the root there is nothing to pop and the ".." just disappears: "C:\..\x" gives
            // "C:\x".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string normalized = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A root such as "C:\" already ends in a separator while "\\server\share" does not, so one
        // is added only where it is missing.
        if (!normalized.ends_with('\\'))
            normalized += '\\';
        normalized += parts[i];
    }
    return normalized;
}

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
    // The join below would return an empty string for the root, since it writes a separator only
    // in front of a part.
    if (parts.empty())
        return "/";
    std::string normalized;
    for (const std::string_view part : parts) {
        normalized += '/';
        normalized += part;
    }
    return normalized;
}

std::string PathSafety::EnsureSafeToDeleteOnWindows(const std::string& path,
                                                    const std::string& currentDirectory)
{
    RefuseBlank(path);
    const auto refuse = [&path](const std::string& why) { return Refusal(path, why); };

    std::string absolute;
    std::string root;
    try {
        absolute = NormalizeAbsoluteOnWindows(path, currentDirectory, root);
    } catch (const std::exception& e) {
        // Built inside the handler so that Refusal finds this exception through
        // std::current_exception; after the catch it would no longer be carried along.
        throw refuse(std::string("is not a valid filesystem path: ") + e.what());
    }
    const auto trimmed = [](std::string text) {
        while (!text.empty() && (text.back() == '\\' || text.back() == '/'))
            text.pop_back();
        return text;
    };
    const std::string trimmedPath = trimmed(absolute);
    // Both sides lose their trailing separators first, so the root compares equal however it ends:
    // "C:\" is compared as "C:".
    if (trimmedPath.empty() || EqualsIgnoringAsciiCase(trimmedPath, trimmed(root)))
        throw refuse("resolves to a filesystem root.");
    // Looks at the path as given, because normalizing has already resolved its ".." parts, and so
    // must accept both separators.
    if (HasParentComponent(path, "/\\"))
        throw refuse("has a '..' component.");
    return absolute;
}

std::string PathSafety::EnsureSafeToDeleteOnPosix(const std::string& path,
                                                  bool (*namesTheRootDirectory)(const std::string&))
{
    RefuseBlank(path);
    const auto refuse = [&path](const std::string& why) { return Refusal(path, why); };

    std::string absolute;
    try {
        absolute = NormalizeAbsolute(path);
    } catch (const std::exception& e) {
        throw refuse(std::string("is not a valid filesystem path: ") + e.what());
    }

    // The text comparison catches "/" reached lexically. The callback is asked about both
    // spellings, as the system may resolve the given path, with its links and "..", to another
    // place than the normalized one.
    if (absolute == "/" || namesTheRootDirectory(path) || namesTheRootDirectory(absolute))
        throw refuse("resolves to a filesystem root.");
    // The lexical form drops "x/.." while the kernel follows x first when it is a link: the two
    // would name different items, so neither is guessed at.
    if (HasParentComponent(path))
        throw refuse("has a '..' component.");
    return absolute;
}

} // namespace harkel::core
