/*
 * Reads a path's last write time and attribute flags. One query describes the entry itself; only a
 * reparse point is then opened through its link, and the target's answer replaces both attributes
 * and time. The kind check runs on the final attributes, so a link is judged by its target.
 */
#include "Core/Platform/FileAttributesResolver.h"

#include "Core/Platform/Windows/SystemFiles.h"
#include "Core/Platform/Windows/WindowsText.h"

namespace harkel::core {

std::optional<FileAttributesResolver::Result>
FileAttributesResolver::Resolve(const std::string& path, bool asDirectory)
{
    // An embedded NUL would cut the path short at c_str() and query a different entry.
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    const std::u16string wide = WindowsText::ExtendedLengthPath(path);
    WIN32_FILE_ATTRIBUTE_DATA entry{};
    if (!::GetFileAttributesExW(reinterpret_cast<const wchar_t*>(wide.c_str()),
                                GetFileExInfoStandard, &entry))
        return std::nullopt;
    DWORD attributes = entry.dwFileAttributes;
    FILETIME written = entry.ftLastWriteTime;
    const bool isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (isLink) {
        // Described by its target, when it leads anywhere.
        const FileHandle target = OpenForAttributes(path, true);
        FILE_BASIC_INFO basic{};
        if (target.IsValid() &&
            ::GetFileInformationByHandleEx(target.Get(), FileBasicInfo, &basic, sizeof basic)) {
            attributes = basic.FileAttributes | FILE_ATTRIBUTE_REPARSE_POINT;
            written.dwLowDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart);
            written.dwHighDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart >> 32);
        }
    }
    const bool isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A link whose target could not be read is still judged here, by its own directory bit.
    if (isDirectory != asDirectory)
        return std::nullopt;

    std::uint32_t flags = 0;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        flags |= ReadOnly;
    if (attributes & FILE_ATTRIBUTE_HIDDEN)
        flags |= Hidden;
    if (isDirectory)
        flags |= Directory;
    if (isLink)
        flags |= ReparsePoint;
    // Normal stands alone: a plain writable file gives Normal, a hidden read-only one gives
    // ReadOnly | Hidden.
    if (flags == 0)
        flags = Normal;
    return Result{ToTicks(written), flags};
}

} // namespace harkel::core
