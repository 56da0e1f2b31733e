#include "Core/Platform/AtomicFileWriter.h"

#include "Core/Platform/Windows/SystemFiles.h"
#include "Core/Platform/Windows/SystemText.h"

#include <algorithm>
#include <windows.h>

namespace harkel::core {

namespace {

// Moves the file over the target. While another writer's move onto the same target (or a
// reader, a virus scanner) holds it, the system refuses with "access denied" or a sharing
// violation for a moment: that is tried again, for up to about a second.
bool MoveOver(const std::wstring& from, const std::wstring& to)
{
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = ::GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 100)
            return false;
        ::Sleep(attempt < 5 ? 1 : 10);
    }
}

} // namespace

// A process that ended: no process has the id, or only a handle that someone still holds.
bool AtomicFileWriter::ProcessRuns(std::uint32_t process)
{
    if (process == 0)
        return false;
    const HANDLE handle = ::OpenProcess(SYNCHRONIZE, FALSE, process);
    if (!handle)
        return ::GetLastError() != ERROR_INVALID_PARAMETER; // access denied: it runs
    const bool ended = ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    ::CloseHandle(handle);
    return !ended;
}

// A file another writer still has open cannot be deleted: it stays.
void AtomicFileWriter::RemoveUnheld(const std::string& path)
{
    const std::wstring file = ToWide(path);
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return;
    ::DeleteFileW(file.c_str());
}

std::uint32_t AtomicFileWriter::CurrentProcess()
{
    return ::GetCurrentProcessId();
}

bool AtomicFileWriter::Write(const std::string& path, std::string_view bytes)
{
    const std::wstring target = ToWide(path);
    // Made exclusively and never through a link: a name in use (another writer's, a stale one)
    // is passed over for the next. Opened unshared, so that no cleaner removes it meanwhile.
    std::wstring temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; handle == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        temporary = ToWide(TemporaryPath(path, CurrentProcess(), TakeSerial()));
        handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        const DWORD error = ::GetLastError();
        if (handle == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS &&
            error != ERROR_ALREADY_EXISTS)
            return false;
    }
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool written = true;
    {
        const FileHandle file(handle);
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
    // Write-through: the move reaches the disk, the folder's entry with it, before it returns.
    if (!written || !MoveOver(temporary, target)) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    RemoveStaleTemporaries(path);
    return true;
}

} // namespace harkel::core
