/*
 * Thin wrappers over POSIX calls for appending to a file and for writing to standard error.
 * Failures come back as return values or are dropped, never thrown. The descriptor from
 * OpenForAppend belongs to the caller, who passes it to WriteAll and finally to Close.
 */
#include "Core/Platform/AppendOnlyFile.h"

#include "Core/Platform/Linux/PosixIo.h"

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harkel::core {

static_assert(AppendOnlyFile::StandardError == STDERR_FILENO);

int AppendOnlyFile::OpenForAppend(const char* path) noexcept
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no reader; O_NOFOLLOW refuses a
    // link in the last component only.
    const int fd = ::open(
        path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0)
        return -1;
    struct stat facts = {};
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool AppendOnlyFile::WriteAll(int fd, const char* data, std::size_t size) noexcept
{
    return PosixIo::WriteAll(fd, data, size);
}

bool AppendOnlyFile::Close(int fd) noexcept
{
    return ::close(fd) == 0;
}

// A path too long for the buffer makes no folder at all. For "a/b" the loop makes "a", then "a/b":
// the last component becomes a folder too.
void AppendOnlyFile::MakeFolders(const char* path) noexcept
{
    char partial[PATH_MAX];
    std::size_t length = 0;
    while (path[length] != '\0') {
        if (length + 1 == sizeof partial)
            return;
        partial[length] = path[length];
        ++length;
    }
    partial[length] = '\0';
    // Each folder from the top down; one that exists answers EEXIST.
    for (std::size_t end = 1; end <= length; ++end) {
        if (end < length && partial[end] != '/')
            continue;
        partial[end] = '\0';
        ::mkdir(partial, 0777);
        partial[end] = path[end];
    }
}

void AppendOnlyFile::WriteToStandardErrorQuietly(std::string_view first,
                                                 std::string_view second) noexcept
{
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    sigset_t pendingBefore;
    ::sigpending(&pendingBefore);

    PosixIo::WriteAll(STDERR_FILENO, first.data(), first.size());
    PosixIo::WriteAll(STDERR_FILENO, second.data(), second.size());

    // A SIGPIPE raised by these writes is consumed here, or restoring the mask would deliver it.
    // One that was pending before is left alone.
    if (!sigismember(&pendingBefore, SIGPIPE)) {
        const timespec noWait = {};
        ::sigtimedwait(&pipeOnly, nullptr, &noWait);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace harkel::core
