#include "Core/Platform/Linux/LinuxPermanentDeleter.h"

#include "Core/Platform/Linux/MountIdentity.h"
#include "Core/Platform/PathText.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace harkel::core {

namespace {

// Descriptors kept open along the current path; deeper walks reopen parents through "..".
constexpr std::size_t OpenDirectoryWindow = 16;

constexpr int DirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        Reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    ~Fd() { Reset(); }

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

MountIdentity Identify(int fd)
{
    return MountIdentity::Of(fd, "");
}

// One directory on the walk's stack.
struct Frame
{
    std::string name; // its name in its parent
    MountIdentity id;
    Fd fd;                                   // closed once it falls out of the window
    std::vector<std::string> subdirectories; // still to delete
};

class TreeDeleter
{
public:
    TreeDeleter(const std::string& path, int parentFd) : m_path(path), m_parentFd(parentFd) {}

    void Run(const std::string& name, Fd top)
    {
        m_top = Identify(top.Get());
        Push(name, m_top, std::move(top));

        while (!m_frames.empty()) {
            Frame& frame = m_frames.back();
            if (frame.subdirectories.empty()) {
                Pop();
                continue;
            }
            const std::string child = std::move(frame.subdirectories.back());
            frame.subdirectories.pop_back();
            Fd fd(::openat(frame.fd.Get(), child.c_str(), DirectoryOpenFlags));
            if (!fd.IsOpen()) {
                if (errno == ENOENT)
                    continue; // gone meanwhile
                if (errno == ELOOP || errno == ENOTDIR) {
                    // No longer a directory (swapped for a link or a file): remove the entry.
                    RemoveEntry(frame.fd.Get(), child, 0);
                    continue;
                }
                Fail(errno, "Cannot open", child);
            }
            const MountIdentity id = Identify(fd.Get());
            if (id.OnAnotherMountThan(m_top))
                throw std::runtime_error("'" + PathText::ForMessage(PathOf(child)) +
                                         "' is another file system mounted inside; it was left "
                                         "untouched");
            Push(child, id, std::move(fd));
        }
    }

private:
    // Lists the directory once: everything but subdirectories goes at once, subdirectories are
    // kept for later.
    void Push(const std::string& name, const MountIdentity& id, Fd fd)
    {
        m_frames.push_back(Frame{name, id, std::move(fd), {}});
        if (m_frames.size() > OpenDirectoryWindow)
            m_frames[m_frames.size() - 1 - OpenDirectoryWindow].fd.Reset();

        Frame& frame = m_frames.back();
        const int dirFd = frame.fd.Get();
        if (::lseek(dirFd, 0, SEEK_SET) < 0)
            Fail(errno, "Cannot read", "");
        for (;;) {
            const ssize_t got = ::getdents64(dirFd, m_buffer.data(), m_buffer.size());
            if (got < 0)
                Fail(errno, "Cannot read", "");
            if (got == 0)
                break;
            for (ssize_t offset = 0; offset < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(m_buffer.data() + offset);
                offset += entry->d_reclen;
                const std::string_view entryName = entry->d_name;
                if (entryName == "." || entryName == "..")
                    continue;
                if (IsDirectory(dirFd, entry))
                    frame.subdirectories.emplace_back(entryName);
                else if (!RemoveEntry(dirFd, std::string(entryName), 0))
                    frame.subdirectories.emplace_back(entryName); // became a directory
            }
        }
    }

    // The current directory is empty now: remove it from its parent.
    void Pop()
    {
        const std::size_t depth = m_frames.size();
        Frame& frame = m_frames.back();
        int parentFd = m_parentFd;
        if (depth > 1) {
            Frame& parent = m_frames[depth - 2];
            if (!parent.fd.IsOpen()) {
                Fd reopened(::openat(frame.fd.Get(), "..", DirectoryOpenFlags));
                if (!reopened.IsOpen())
                    Fail(errno, "Cannot open the parent of", "");
                if (!Identify(reopened.Get()).SameFile(parent.id))
                    throw std::runtime_error("'" + PathText::ForMessage(PathOf("")) +
                                             "' was moved while it was being deleted");
                parent.fd = std::move(reopened);
            }
            parentFd = parent.fd.Get();
        }
        const std::string name = frame.name;
        std::string path = PathOf("");
        m_frames.pop_back();
        if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            throw std::system_error(errno, std::generic_category(),
                                    "Cannot remove '" + PathText::ForMessage(path) + "'");
    }

    bool IsDirectory(int dirFd, const dirent64* entry) const
    {
        if (entry->d_type != DT_UNKNOWN)
            return entry->d_type == DT_DIR;
        struct stat st
        {
        };
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false; // the unlink will tell
        return S_ISDIR(st.st_mode);
    }

    // False when the entry turned out to be a directory.
    bool RemoveEntry(int dirFd, const std::string& name, int flags)
    {
        if (::unlinkat(dirFd, name.c_str(), flags) == 0 || errno == ENOENT)
            return true;
        if (errno == EISDIR)
            return false;
        Fail(errno, "Cannot remove", name);
    }

    [[noreturn]] void Fail(int error, const std::string& what, const std::string& child) const
    {
        throw std::system_error(error, std::generic_category(),
                                what + " '" + PathText::ForMessage(PathOf(child)) + "'");
    }

    // The full path of a child of the current directory (or of the directory itself).
    std::string PathOf(const std::string& child) const
    {
        std::string path = m_path;
        for (std::size_t i = 1; i < m_frames.size(); ++i)
            path += "/" + m_frames[i].name;
        if (!child.empty())
            path += "/" + child;
        return path;
    }

    const std::string& m_path; // the top directory
    int m_parentFd;            // its parent, open for the whole walk
    MountIdentity m_top;       // every directory of the walk must be on its mount
    std::vector<Frame> m_frames;
    std::vector<char> m_buffer = std::vector<char>(32 * 1024);
};

} // namespace

namespace {

// Absolute, not "/", and no empty, "." or ".." component (so no doubled or trailing slash).
bool IsNormalAbsolute(const std::string& path)
{
    if (!path.starts_with('/') || path == "/")
        return false;
    std::size_t at = 1;
    for (;;) {
        const std::size_t slash = path.find('/', at);
        const std::string_view part =
            std::string_view(path).substr(at, slash == std::string::npos ? slash : slash - at);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        at = slash + 1;
    }
}

} // namespace

void LinuxPermanentDeleter::Delete(const std::string& path)
{
    if (!IsNormalAbsolute(path))
        throw std::invalid_argument("Not a normal absolute path: '" + PathText::ForMessage(path) +
                                    "'");
    const std::size_t slash = path.rfind('/');
    const std::string parentPath = slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    const auto fail = [](int error, const std::string& what, const std::string& which) {
        throw std::system_error(error, std::generic_category(),
                                what + " '" + PathText::ForMessage(which) + "'");
    };

    // Links in the parent's path are the caller's choice of words; from here on none is followed.
    // A parent that is missing is a failure: the item was not where the caller thought.
    Fd parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.IsOpen())
        fail(errno, "Cannot open", parentPath);
    const MountIdentity parentId = Identify(parent.Get());

    // The item itself may be the top of a mount (a bind mount of a file or folder included):
    // deleting it would empty the mounted file system, so nothing is touched.
    const auto refuseMountPoint = [&](const MountIdentity& item) {
        if (item.OnAnotherMountThan(parentId))
            throw std::runtime_error("'" + PathText::ForMessage(path) +
                                     "' is a mount point; it was left untouched");
    };

    Fd top(::openat(parent.Get(), name.c_str(), DirectoryOpenFlags));
    if (!top.IsOpen()) {
        if (errno == ENOENT)
            return; // already gone
        if (errno != ELOOP && errno != ENOTDIR)
            fail(errno, "Cannot open", path);
        // A file or a link (to a directory too): remove the entry itself.
        MountIdentity item;
        try {
            item = MountIdentity::Of(parent.Get(), name.c_str());
        } catch (const std::system_error& e) {
            if (e.code() == std::errc::no_such_file_or_directory)
                return;
            throw;
        }
        refuseMountPoint(item);
        if (::unlinkat(parent.Get(), name.c_str(), 0) != 0 && errno != ENOENT)
            fail(errno, "Cannot remove", path);
        return;
    }
    refuseMountPoint(Identify(top.Get()));
    TreeDeleter(path, parent.Get()).Run(name, std::move(top));
}

} // namespace harkel::core
