/*
 * Opens entries for their attributes and turns the system's answers into FileFacts and Ticks.
 * Callers open a path with OpenForAttributes, check the handle, then pass it to QueryFacts;
 * failure shows as an invalid handle or an empty optional, not as an exception raised here.
 */
#include "Core/Platform/Windows/SystemFiles.h"

#include "Core/Platform/Windows/SystemText.h"
#include "Core/Platform/Windows/WindowsText.h"

namespace harkel::core {

FileHandle OpenForAttributes(const std::wstring& longPath, bool followLinks)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS, CreateFileW cannot open a directory.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return FileHandle(::CreateFileW(longPath.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, flags, nullptr));
}

FileHandle OpenForAttributes(const std::string& path, bool followLinks)
{
    const std::u16string wide = WindowsText::ExtendedLengthPath(path);
    return OpenForAttributes(std::wstring(wide.begin(), wide.end()), followLinks);
}

std::optional<FileFacts> QueryFacts(HANDLE file, bool withAllocation)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file, &information))
        return std::nullopt;
    FileFacts facts;
    facts.VolumeSerial = information.dwVolumeSerialNumber;
    // Widened before the shift, as the halves are 32 bits each: high 1 and low 2 give 4294967298.
    facts.FileIndex = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow);
    facts.Links = information.nNumberOfLinks;
    // Allocation takes a second query, and its failure discards the facts already read. When not
    // asked for, AllocatedBytes stays 0.
    if (withAllocation) {
        FILE_STANDARD_INFO standard{};
        if (::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard))
            facts.AllocatedBytes = standard.AllocationSize.QuadPart;
        else
            return std::nullopt;
    }
    return facts;
}

Ticks ToTicks(const FILETIME& time)
{
    // Both halves count 100 ns units; a high half of 1 alone is 4294967296 units, about 429
    // seconds.
    const auto since1601 = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return since1601 + Year1601Ticks;
}

} // namespace harkel::core
