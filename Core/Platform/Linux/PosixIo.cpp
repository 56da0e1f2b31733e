/*
 * Loops over write until the whole buffer is taken, and fsyncs a folder through a descriptor
 * opened for that; failures return false.
 */
#include "Core/Platform/Linux/PosixIo.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace harkel::core {

bool PosixIo::WriteAll(int fd, const char* data, std::size_t size) noexcept
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            // Interrupted before any byte was written, so the same range is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool PosixIo::SyncFolder(const char* folder) noexcept
{
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace harkel::core
