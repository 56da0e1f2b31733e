#include "Core/Platform/AppendOnlyFile.h"

#include "Core/Platform/Windows/SystemText.h"

#include <algorithm>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace harkel::core {

// C runtime descriptors; Windows has neither FIFOs nor SIGPIPE. The conversion to wide text
// allocates, so here only the writes are safe in a signal handler.
int AppendOnlyFile::OpenForAppend(const char* path) noexcept
{
    try {
        // Append access only: each write goes to the end, as with O_APPEND. A link or junction
        // at the name is opened itself, and refused.
        const HANDLE handle = ::CreateFileW(
            ToWide(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return -1;
        BY_HANDLE_FILE_INFORMATION facts = {};
        if (::GetFileType(handle) != FILE_TYPE_DISK ||
            !::GetFileInformationByHandle(handle, &facts) ||
            (facts.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
            ::CloseHandle(handle);
            return -1;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                         _O_WRONLY | _O_APPEND | _O_BINARY);
        if (fd < 0)
            ::CloseHandle(handle);
        return fd;
    } catch (...) {
        return -1;
    }
}

bool AppendOnlyFile::WriteAll(int fd, const char* data, std::size_t size) noexcept
{
    while (size > 0) {
        const int written =
            ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
        if (written < 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AppendOnlyFile::Close(int fd) noexcept
{
    return ::_close(fd) == 0;
}

void AppendOnlyFile::MakeFolders(const char* path) noexcept
{
    try {
        std::wstring partial = ToWide(path);
        if (partial.size() >= MAX_PATH)
            return;
        // Each folder from the top down; a drive ("C:") or one that exists is refused quietly.
        for (std::size_t end = 1; end <= partial.size(); ++end) {
            if (end < partial.size() && partial[end] != L'\\' && partial[end] != L'/')
                continue;
            const wchar_t separator = end < partial.size() ? partial[end] : L'\0';
            partial[end] = L'\0';
            ::_wmkdir(partial.c_str());
            partial[end] = separator;
        }
    } catch (...) {
    }
}

void AppendOnlyFile::WriteToStandardErrorQuietly(std::string_view first,
                                                 std::string_view second) noexcept
{
    WriteAll(StandardError, first.data(), first.size());
    WriteAll(StandardError, second.data(), second.size());
}

} // namespace harkel::core
