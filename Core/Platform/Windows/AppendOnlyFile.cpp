#include "Core/Platform/AppendOnlyFile.h"

#include "Core/Platform/Windows/SystemText.h"

#include <algorithm>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace harkel::core {

// C runtime descriptors; Windows has neither FIFOs nor SIGPIPE. The conversion to wide text
// allocates, so here only the writes are safe in a signal handler.
int AppendOnlyFile::OpenForAppend(const char* path) noexcept
{
    try {
        const int fd = ::_wopen(ToWide(path).c_str(),
                                _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                                _S_IREAD | _S_IWRITE);
        if (fd < 0)
            return -1;
        struct _stat64 facts = {};
        if (::_fstat64(fd, &facts) != 0 || (facts.st_mode & _S_IFMT) != _S_IFREG) {
            ::_close(fd);
            return -1;
        }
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

void AppendOnlyFile::MakeFolder(const char* path) noexcept
{
    try {
        ::_wmkdir(ToWide(path).c_str());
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
