#include "Core/Platform/AtomicFileWriter.h"

#include "Core/Platform/Linux/PosixIo.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace harkel::core {

namespace {

// Gives each write of this process a name of its own; the process id parts those of others.
std::atomic<unsigned> NextTemporary{0};

} // namespace

bool AtomicFileWriter::Write(const std::string& path, std::string_view bytes)
{
    // Made exclusively and never through a link: a name in use (another writer's, a stale one)
    // is passed over for the next.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = path + "." + std::to_string(::getpid()) + "-" +
                    std::to_string(NextTemporary.fetch_add(1, std::memory_order_relaxed)) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // The new text must be on disk before it replaces the old file: a rename that reaches the
    // disk ahead of the data would leave an empty file after a power loss.
    bool written = PosixIo::WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    return PosixIo::SyncFolder(folder.c_str());
}

} // namespace harkel::core
