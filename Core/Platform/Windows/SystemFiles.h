#pragma once

// Windows only: opening entries for their attributes, and what the system tells of them.
#include "Core/Model/Ticks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <windows.h>

namespace harkel::core {

class FileHandle
{
public:
    explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~FileHandle()
    {
        if (IsValid())
            ::CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Opens a file or directory (by its long-path form) to read its attributes only, shared with
// everybody. Without followLinks a reparse point (a link or a junction) is opened itself.
FileHandle OpenForAttributes(const std::string& path, bool followLinks);
FileHandle OpenForAttributes(const std::wstring& longPath, bool followLinks);

// Where an opened entry lives and what it occupies.
struct FileFacts
{
    std::int64_t VolumeSerial = 0;
    std::int64_t FileIndex = 0;
    std::uint32_t Links = 0;
    std::int64_t AllocatedBytes = 0;
};
std::optional<FileFacts> QueryFacts(HANDLE file, bool withAllocation);

// A FILETIME (100 ns since 1601) as Core's ticks (100 ns since 1970).
Ticks ToTicks(const FILETIME& time);

} // namespace harkel::core
