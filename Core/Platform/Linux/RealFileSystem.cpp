#include "Core/Scanning/RealFileSystem.h"

#include "Core/Model/Ticks.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <unistd.h>

namespace harkel::core {
namespace {

// One getdents64 call fills this much; a few hundred entries per call on typical names.
constexpr std::size_t ReadBufferBytes = 256 * 1024;

// What a listing needs of each entry; statx may return less on exotic file systems, which then
// read as 0 as the kernel leaves them.
constexpr unsigned EntryMask =
    STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_BLOCKS | STATX_MTIME | STATX_MNT_ID;

// Like lstat: the entry itself, and no automount is triggered by merely looking.
constexpr int NoFollow = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }

    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

[[noreturn]] void ThrowListingError(int error, const std::string& path)
{
    const auto kind = (error == EACCES || error == EPERM) ? FileSystemError::Kind::AccessDenied
                                                          : FileSystemError::Kind::IoError;
    throw FileSystemError(
        kind, "Cannot list '" + path + "': " + std::generic_category().message(error), error);
}

int OpenAt(int directoryFd, const char* path, int flags)
{
    int fd;
    do {
        fd = ::openat(directoryFd, path, flags | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens a directory whose path the kernel refuses as too long: walks down in pieces shorter
// than PATH_MAX, each opened relative to the previous one. Sets errno and returns -1 on failure.
int OpenLongPath(const std::string& path, int flags)
{
    FileDescriptor base;
    int baseFd = AT_FDCWD;
    std::size_t begin = 0;
    for (;;) {
        if (path.size() - begin < PATH_MAX)
            return OpenAt(baseFd, path.c_str() + begin, flags);
        // The last separator that keeps the piece below the limit (a name is at most 255 bytes,
        // so there is always one unless the path is malformed).
        const std::size_t cut = path.rfind('/', begin + PATH_MAX - 1);
        if (cut == std::string::npos || cut < begin) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const std::string piece = cut == begin ? std::string("/") : path.substr(begin, cut - begin);
        FileDescriptor next(OpenAt(baseFd, piece.c_str(), O_PATH | O_DIRECTORY));
        if (!next)
            return -1;
        base = std::move(next);
        baseFd = base.Get();
        begin = cut + 1;
        while (begin < path.size() && path[begin] == '/')
            ++begin;
    }
}

int OpenDirectory(const std::string& path, int flags)
{
    const int fd = OpenAt(AT_FDCWD, path.c_str(), flags | O_DIRECTORY);
    if (fd < 0 && errno == ENAMETOOLONG)
        return OpenLongPath(path, flags | O_DIRECTORY);
    return fd;
}

std::int64_t VolumeOf(const struct statx& stx)
{
    return static_cast<std::int64_t>(makedev(stx.stx_dev_major, stx.stx_dev_minor));
}

// Where another mount begins below the directory `self`: another device, or (where the kernel
// tells mount ids) another mount of the same one, such as a bind mount.
bool OnAnotherMount(const struct statx& entry, const struct statx& self)
{
    return entry.stx_dev_major != self.stx_dev_major || entry.stx_dev_minor != self.stx_dev_minor ||
           ((entry.stx_mask & self.stx_mask & STATX_MNT_ID) && entry.stx_mnt_id != self.stx_mnt_id);
}

Ticks ToTicks(const struct statx_timestamp& time)
{
    return time.tv_sec * TicksPerSecond + time.tv_nsec / 100;
}

char* ReadBuffer()
{
    // getdents64 records are 8-byte aligned within the buffer; new[] aligns for any scalar.
    thread_local std::unique_ptr<char[]> buffer(new char[ReadBufferBytes]);
    return buffer.get();
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

mode_t TypeFromDirent(unsigned char type)
{
    switch (type) {
    case DT_DIR:
        return S_IFDIR;
    case DT_LNK:
        return S_IFLNK;
    case DT_REG:
        return S_IFREG;
    default:
        return 0; // unknown, or a kind that lists as a file anyway
    }
}

} // namespace

DirectoryListing RealFileSystem::List(const std::string& absolutePath) const
{
    ListingBuilder builder;
    ListInto(absolutePath, std::nullopt, builder);
    return builder.Take();
}

void RealFileSystem::ListInto(const std::string& absolutePath,
                              const std::optional<ExpectedDirectory>& expected,
                              ListingSink& sink) const
{
    const bool noFollow = expected && !expected->ThroughLink;
    const FileDescriptor directory(
        OpenDirectory(absolutePath, O_RDONLY | (noFollow ? O_NOFOLLOW : 0)));
    if (!directory)
        ThrowListingError(errno, absolutePath);
    struct statx self = {};
    const bool selfKnown =
        ::statx(directory.Get(), "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &self) == 0;
    if (expected && expected->Identity &&
        (!selfKnown || VolumeOf(self) != expected->Identity->VolumeId ||
         static_cast<std::int64_t>(self.stx_ino) != expected->Identity->FileId))
        throw FileSystemError::Replaced(absolutePath);

    char* const buffer = ReadBuffer();
    for (;;) {
        const ssize_t filled = ::getdents64(directory.Get(), buffer, ReadBufferBytes);
        if (filled < 0) {
            if (errno == EINTR)
                continue;
            ThrowListingError(errno, absolutePath);
        }
        if (filled == 0)
            break;
        for (ssize_t offset = 0; offset < filled;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            if (IsDotOrDotDot(name))
                continue;

            struct statx stx = {};
            const bool known = ::statx(directory.Get(), name, NoFollow, EntryMask, &stx) == 0;
            const mode_t type = known ? (stx.stx_mode & S_IFMT) : TypeFromDirent(entry->d_type);

            if (type == S_IFDIR) {
                if (known)
                    sink.AddDirectory(name, false, VolumeOf(stx),
                                      static_cast<std::int64_t>(stx.stx_ino),
                                      selfKnown && OnAnotherMount(stx, self));
                else
                    sink.AddDirectory(name, false, std::nullopt, std::nullopt, false);
                continue;
            }
            if (type == S_IFLNK) {
                struct statx target = {};
                if (::statx(directory.Get(), name, AT_NO_AUTOMOUNT,
                            STATX_TYPE | STATX_INO | STATX_MNT_ID, &target) == 0 &&
                    S_ISDIR(target.stx_mode)) {
                    sink.AddDirectory(name, true, VolumeOf(target),
                                      static_cast<std::int64_t>(target.stx_ino),
                                      selfKnown && OnAnotherMount(target, self));
                    continue;
                }
            }
            // Everything else is a file: regular files, links to files, dangling links, devices,
            // FIFOs and sockets. An entry that vanished since the read lists with nothing known.
            if (known)
                sink.AddFile(name, static_cast<std::int64_t>(stx.stx_blocks) * 512,
                             stx.stx_nlink >= 2
                                 ? std::optional(static_cast<std::int64_t>(stx.stx_ino))
                                 : std::nullopt,
                             ToTicks(stx.stx_mtime));
            else
                sink.AddFile(name, 0, std::nullopt, Year1601Ticks);
        }
    }
}

std::optional<DirectoryIdentity> RealFileSystem::Identify(const std::string& absolutePath) const
{
    const FileDescriptor directory(OpenDirectory(absolutePath, O_PATH));
    struct statx stx = {};
    if (!directory || ::statx(directory.Get(), "", AT_EMPTY_PATH, STATX_INO, &stx) != 0)
        return std::nullopt;
    return DirectoryIdentity{VolumeOf(stx), static_cast<std::int64_t>(stx.stx_ino)};
}

} // namespace harkel::core
