#include "Core/Platform/AtomicFileWriter.h"

#include "Core/Platform/Linux/PosixIo.h"
#include "Core/Platform/Linux/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harkel::core {

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

// A process that ended: kill answers ESRCH. One that runs under another user answers EPERM.
bool AtomicFileWriter::ProcessRuns(std::uint32_t process)
{
    if (process == 0 || process > static_cast<std::uint32_t>(INT32_MAX))
        return false;
    return ::kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH;
}

// A writer holds its file locked; the file removed is the one checked.
void AtomicFileWriter::RemoveUnheld(const std::string& path)
{
    struct stat seen = {};
    if (::lstat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode))
        return;
    const UniqueFd file(
        ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened = {};
    if (!file.IsOpen() || ::fstat(file.Get(), &opened) != 0 || opened.st_dev != seen.st_dev ||
        opened.st_ino != seen.st_ino || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
        return;
    ::unlink(path.c_str());
}

std::uint32_t AtomicFileWriter::CurrentProcess()
{
    return static_cast<std::uint32_t>(::getpid());
}

bool AtomicFileWriter::Write(const std::string& path, std::string_view bytes)
{
    // The new file gets the permission bits of the file it replaces (through a link, its
    // target's): a private file stays private. The umask applied at creation can only narrow
    // them, and the change after it gives them back exactly.
    struct stat replaced = {};
    const bool replacing = ::stat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
    const mode_t mode = replacing ? (replaced.st_mode & 0777) : 0666;

    // Made exclusively and never through a link: a name in use (another writer's, a stale one)
    // is passed over for the next.
    std::string temporary;
    UniqueFd file;
    for (int attempt = 0; !file.IsOpen() && attempt < 100; ++attempt) {
        temporary = TemporaryPath(path, CurrentProcess(), TakeSerial());
        file.Reset(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!file.IsOpen() && errno != EEXIST)
            return false;
    }
    if (!file.IsOpen())
        return false;
    if (replacing)
        ::fchmod(file.Get(), mode); // a file system without modes keeps its own
    // Locked until it is renamed, so that a writer that cleans up after others (on another
    // machine sharing the folder, where this process id means nothing) passes over it.
    ::flock(file.Get(), LOCK_EX | LOCK_NB);
    // The new text must be on disk before it replaces the old file: a rename that reaches the
    // disk ahead of the data would leave an empty file after a power loss.
    if (!PosixIo::WriteAll(file.Get(), bytes.data(), bytes.size()) || ::fsync(file.Get()) != 0 ||
        ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    file.Reset();
    RemoveStaleTemporaries(path);
    return PosixIo::SyncFolder(FolderOf(path).c_str());
}

} // namespace harkel::core
