/*
 * Lists the names in a folder that are not directories, and tells whether a path is one. Both
 * judge a link by its target through TargetAttributes, so a link to a folder counts as a folder.
 * Failures are not reported: they give an empty list or false.
 */
#include "Core/Platform/DirectoryEntries.h"

#include "Core/Platform/Windows/SystemFiles.h"
#include "Core/Platform/Windows/SystemText.h"

#include <optional>
#include <windows.h>

namespace harkel::core {
namespace {

// The attributes of what the path leads to, links followed; absent when it cannot be opened.
std::optional<DWORD> TargetAttributes(const std::string& path)
{
    const FileHandle file = OpenForAttributes(path, true);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file.IsValid() || !::GetFileInformationByHandle(file.Get(), &information))
        return std::nullopt;
    return information.dwFileAttributes;
}

} // namespace

std::vector<std::string> DirectoryEntries::RegularFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::string prefix = folder;
    // "C:\data" becomes "C:\data\" and is searched as "C:\data\*"; "C:\" already ends in a
    // separator and stays as it is.
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/')
        prefix += '\\';
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(ToWide(prefix + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = FromWide(found.cFileName);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link counts by what it leads to.
            const std::optional<DWORD> target = TargetAttributes(prefix + name);
            // A link whose target cannot be opened is left out, like one to a folder.
            if (!target || (*target & FILE_ATTRIBUTE_DIRECTORY))
                continue;
        } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // This also drops the "." and ".." entries, which the search reports as directories.
            continue;
        }
        names.push_back(std::move(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

bool DirectoryEntries::IsDirectory(const std::string& path)
{
    const std::optional<DWORD> attributes = TargetAttributes(path);
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace harkel::core
