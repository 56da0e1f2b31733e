#include "Core/Platform/RegularFile.h"

#include "Core/Platform/Windows/SystemText.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace harkel::core {

// C runtime descriptors. Windows has no FIFOs to wait on; a device or a folder is refused by the
// check after the open.
RegularFile::Descriptor RegularFile::OpenChecked(const std::string& path, std::int64_t maxBytes)
{
    Descriptor opened;
    const std::wstring widePath = ToWide(path);
    const int fd = ::_wopen(widePath.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        const int error = errno;
        // A folder cannot be opened as a file at all: it is refused as what it is.
        const DWORD attributes = ::GetFileAttributesW(widePath.c_str());
        if (error == EACCES && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            opened.Refused = Refusal::NotRegular;
            return opened;
        }
        opened.Refused = Refusal::SystemError;
        opened.SystemError = error;
        return opened;
    }
    struct _stat64 info = {};
    if (::_fstat64(fd, &info) != 0) {
        opened.Refused = Refusal::SystemError;
        opened.SystemError = errno;
    } else if ((info.st_mode & _S_IFMT) != _S_IFREG) {
        opened.Refused = Refusal::NotRegular;
    } else if (info.st_size > maxBytes) {
        opened.Refused = Refusal::TooLarge;
    } else {
        opened.Handle = fd;
        opened.Size = static_cast<std::int64_t>(info.st_size);
        return opened;
    }
    ::_close(fd);
    return opened;
}

std::int64_t RegularFile::ReadSome(int handle, char* buffer, std::size_t size)
{
    return ::_read(handle, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}

std::FILE* RegularFile::StreamOf(int handle)
{
    return ::_fdopen(handle, "rb");
}

void RegularFile::Close(int handle)
{
    ::_close(handle);
}

} // namespace harkel::core
