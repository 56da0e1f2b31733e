#include "Core/Platform/AtomicFileWriter.h"

#include "Core/Platform/Linux/PosixIo.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace harkel::core {

bool AtomicFileWriter::Write(const std::string& path, std::string_view bytes)
{
    const std::string temporary = path + ".tmp";
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
        return false;
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // The new text must be on disk before it replaces the old file: a rename that reaches the
    // disk ahead of the data would leave an empty file after a power loss.
    bool written = PosixIo::WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0)
        return false;
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    PosixIo::SyncFolder(folder.c_str());
    return true;
}

} // namespace harkel::core
