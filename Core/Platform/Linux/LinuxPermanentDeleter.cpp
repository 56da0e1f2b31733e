#include "Core/Platform/Linux/LinuxPermanentDeleter.h"

#include "Core/Platform/Linux/LinuxDeleteTarget.h"
#include "Core/Platform/Linux/MountIdentity.h"
#include "Core/Platform/Linux/UniqueFd.h"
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

using Fd = UniqueFd;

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
        struct stat st = {};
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

void LinuxPermanentDeleter::Delete(const std::string& path)
{
    Delete(LinuxDeleteTarget::Open(path, path, ScannedItem{}));
}

void LinuxPermanentDeleter::Delete(const LinuxDeleteTarget& target)
{
    if (!target.Exists())
        return; // already gone
    const std::string& path = target.Path();
    const auto fail = [&path](int error, const std::string& what) {
        throw std::system_error(error, std::generic_category(),
                                what + " '" + PathText::ForMessage(path) + "'");
    };
    if (!target.IsFolder()) {
        // A file or a link (to a folder too): the entry itself goes. Should it have become a
        // folder meanwhile, the unlink fails rather than empty it.
        if (::unlinkat(target.Parent(), target.Name().c_str(), 0) != 0 && errno != ENOENT)
            fail(errno, "Cannot remove");
        return;
    }
    Fd top(::openat(target.Parent(), target.Name().c_str(), DirectoryOpenFlags));
    if (!top.IsOpen()) {
        if (errno == ENOENT)
            return;
        if (errno != ENOTDIR && errno != ELOOP)
            fail(errno, "Cannot open");
    }
    if (!top.IsOpen() || !Identify(top.Get()).SameFile(target.Item()))
        throw std::runtime_error("'" + PathText::ForMessage(path) +
                                 "' was replaced since it was checked; it was left untouched");
    TreeDeleter(path, target.Parent()).Run(target.Name(), std::move(top));
}

} // namespace harkel::core
