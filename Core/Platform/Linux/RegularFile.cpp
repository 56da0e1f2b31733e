#include "Core/Platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harkel::core {

// Opened with O_NONBLOCK (a FIFO never waits for a writer) and checked with fstat after the open.
RegularFile::Descriptor RegularFile::OpenChecked(const std::string& path, std::int64_t maxBytes)
{
    Descriptor opened;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        opened.Refused = Refusal::SystemError;
        opened.SystemError = errno;
        return opened;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        opened.Refused = Refusal::SystemError;
        opened.SystemError = errno;
    } else if (!S_ISREG(info.st_mode)) {
        opened.Refused = Refusal::NotRegular;
    } else if (info.st_size > maxBytes) {
        opened.Refused = Refusal::TooLarge;
    } else if (const int flags = ::fcntl(fd, F_GETFL);
               flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // A regular file reads the same either way, but a network or FUSE file system may take
        // the flag at its word and answer EAGAIN.
        opened.Refused = Refusal::SystemError;
        opened.SystemError = errno;
    } else {
        opened.Handle = fd;
        opened.Size = static_cast<std::int64_t>(info.st_size);
        return opened;
    }
    ::close(fd);
    return opened;
}

std::int64_t RegularFile::ReadSome(int handle, char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(handle, buffer, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

std::FILE* RegularFile::StreamOf(int handle)
{
    return ::fdopen(handle, "rb");
}

void RegularFile::Close(int handle)
{
    ::close(handle);
}

} // namespace harkel::core
