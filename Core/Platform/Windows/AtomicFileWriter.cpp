#include "Core/Platform/AtomicFileWriter.h"

#include "Core/Platform/Windows/SystemFiles.h"
#include "Core/Platform/Windows/SystemText.h"

#include <algorithm>
#include <windows.h>

namespace harkel::core {

bool AtomicFileWriter::Write(const std::string& path, std::string_view bytes)
{
    const std::wstring target = ToWide(path);
    const std::wstring temporary = target + L".tmp";
    if (!::DeleteFileW(temporary.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    bool written = false;
    {
        const FileHandle file(
            ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!file.IsValid())
            return false;
        written = true;
        for (std::size_t done = 0; written && done < bytes.size();) {
            const auto chunk =
                static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
            DWORD wrote = 0;
            written = ::WriteFile(file.Get(), bytes.data() + done, chunk, &wrote, nullptr) != 0;
            done += wrote;
        }
        // The data must be on disk before the file replaces the old one.
        written = written && ::FlushFileBuffers(file.Get()) != 0;
    }
    return written && ::MoveFileExW(temporary.c_str(), target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

} // namespace harkel::core
