#include "Core/Platform/Linux/LinuxDeleteTarget.h"

#include "Core/Platform/Linux/LinuxMountEnumerator.h"
#include "Core/Platform/Linux/LinuxMountParser.h"
#include "Core/Platform/Linux/PrivateGroup.h"
#include "Core/Platform/PathSafety.h"
#include "Core/Platform/PathText.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace harkel::core {

namespace {

// A folder on the way: looked up only, never read, so no read permission is needed.
constexpr int WalkFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The components of an absolute, lexically normal path other than "/": no empty, "." or ".."
// component (so no doubled or trailing slash); else empty.
std::vector<std::string_view> Components(std::string_view path)
{
    std::vector<std::string_view> parts;
    if (!path.starts_with('/') || path == "/")
        return {};
    std::size_t at = 1;
    for (;;) {
        const std::size_t slash = path.find('/', at);
        const std::string_view part =
            path.substr(at, slash == std::string_view::npos ? slash : slash - at);
        if (part.empty() || part == "." || part == "..")
            return {};
        parts.push_back(part);
        if (slash == std::string_view::npos)
            return parts;
        at = slash + 1;
    }
}

[[noreturn]] void FailToOpen(int error, std::string_view path)
{
    throw std::system_error(error, std::generic_category(),
                            "Cannot open '" + PathText::ForMessage(path) + "'");
}

} // namespace

LinuxDeleteTarget LinuxDeleteTarget::Open(const std::string& checked, const std::string& given,
                                          const ScannedItem& scanned)
{
    const std::vector<std::string_view> parts = Components(checked);
    if (parts.empty())
        throw std::invalid_argument("Not a normal absolute path: '" +
                                    PathText::ForMessage(checked) + "'");
    LinuxDeleteTarget target;
    target.m_path = checked;
    target.m_given = given;
    target.m_name = std::string(parts.back());

    // The scan root's path is the user's choice of words, links and all, and the scan followed
    // them: so may the delete, as long as they lead to the very folder the scan listed. Below
    // the root, and everywhere when the root is not known, no link is followed.
    std::size_t first = 0;
    UniqueFd folder;
    std::string root;
    if (scanned.RootIdentity && !scanned.RootPath.empty()) {
        try {
            root = PathSafety::NormalizeAbsolute(scanned.RootPath);
        } catch (const std::exception&) {
            root.clear();
        }
    }
    if (!root.empty() && root != "/" && checked.starts_with(root + "/")) {
        folder.Reset(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder.IsOpen())
            FailToOpen(errno, root);
        const MountIdentity listed = MountIdentity::Of(folder.Get(), "");
        if (static_cast<std::int64_t>(listed.Device) != scanned.RootIdentity->VolumeId ||
            static_cast<std::int64_t>(listed.Inode) != scanned.RootIdentity->FileId)
            throw PathSafety::Refusal(given, "is no longer in the scanned folder: '" +
                                                 PathText::ForMessage(scanned.RootPath) +
                                                 "' leads to another folder now.");
        first = Components(root).size();
    } else {
        folder.Reset(::open("/", WalkFlags));
        if (!folder.IsOpen())
            FailToOpen(errno, "/");
    }

    for (std::size_t i = first; i + 1 < parts.size(); ++i) {
        const std::string name(parts[i]);
        UniqueFd next(::openat(folder.Get(), name.c_str(), WalkFlags));
        if (!next.IsOpen()) {
            const int error = errno;
            const std::string_view prefix(checked.data(),
                                          parts[i].data() + parts[i].size() - checked.data());
            if (error == ENOTDIR || error == ELOOP) {
                // The kernel answers "not a folder" for a link as well: look at what it is.
                try {
                    if (MountIdentity::Of(folder.Get(), name.c_str()).IsSymlink())
                        throw PathSafety::Refusal(given, "passes through the symbolic link '" +
                                                             PathText::ForMessage(prefix) + "'.");
                } catch (const std::system_error&) {
                }
            }
            FailToOpen(error, prefix);
        }
        folder = std::move(next);
    }
    target.m_parent = std::move(folder);
    target.m_parentId = MountIdentity::Of(target.m_parent.Get(), "");

    try {
        target.m_item = MountIdentity::Of(target.m_parent.Get(), target.m_name.c_str());
    } catch (const std::system_error& e) {
        if (e.code() == std::errc::no_such_file_or_directory)
            return target; // gone already
        throw std::system_error(e.code(), "Cannot examine '" + PathText::ForMessage(checked) + "'");
    }
    target.m_exists = true;

    const MountIdentity& item = target.m_item;
    if (item.SameFile(MountIdentity::Of(AT_FDCWD, "/")))
        throw PathSafety::Refusal(given, "resolves to a filesystem root.");
    // Deleting the top of a mount (a bind mount of a file or a folder included) would empty
    // the file system mounted there.
    if (item.OnAnotherMountThan(target.m_parentId))
        throw PathSafety::Refusal(given, "is a mount point.");
    switch (scanned.Kind) {
    case ScannedItem::ItemKind::Folder:
        if (item.IsSymlink())
            throw PathSafety::Refusal(given, "is a symbolic link, not a folder.");
        if (!item.IsDirectory())
            throw PathSafety::Refusal(given, "is no longer a folder.");
        break;
    case ScannedItem::ItemKind::File:
        if (item.IsDirectory())
            throw PathSafety::Refusal(given, "is now a folder.");
        break;
    case ScannedItem::ItemKind::Unknown:
        break;
    }
    return target;
}

namespace {

// Where an open descriptor leads, as the kernel tells: a path with no link in it.
std::string WhereIs(int fd, const std::string& what)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink(self.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            throw std::system_error(errno, std::generic_category(),
                                    "Cannot tell where '" + PathText::ForMessage(what) + "' is");
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

struct stat StatOf(int fd, const char* name)
{
    struct stat st = {};
    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW | (*name ? 0 : AT_EMPTY_PATH)) != 0)
        throw std::system_error(errno, std::generic_category(), "Cannot examine a folder");
    return st;
}

} // namespace

std::string LinuxDeleteTarget::ResolvedPath() const
{
    const std::string parent = WhereIs(Parent(), m_path);
    return parent == "/" ? "/" + m_name : parent + "/" + m_name;
}

std::string LinuxDeleteTarget::FolderOthersCanChange() const
{
    const uid_t user = ::geteuid();
    const auto trusted = [user](uid_t owner) { return owner == user || owner == 0; };
    // The folders of a path mostly share one group: it is looked up once.
    std::optional<std::pair<gid_t, bool>> lastGroup;
    const auto onlyThisUsers = [&lastGroup](gid_t group) {
        if (!lastGroup || lastGroup->first != group)
            lastGroup.emplace(group, PrivateGroup::HoldsOnlyCurrentUser(group));
        return lastGroup->second;
    };
    const std::string parent = WhereIs(Parent(), m_path);
    UniqueFd folder(::open("/", WalkFlags));
    if (!folder.IsOpen())
        FailToOpen(errno, "/");
    std::string walked = "/";
    for (const std::string_view part : Components(parent)) {
        const std::string name(part);
        const struct stat here = StatOf(folder.Get(), "");
        // A group of this user's alone (a desktop account's own group, under umask 002) adds
        // no one who could write here.
        const bool writable = (here.st_mode & S_IWOTH) != 0 ||
                              ((here.st_mode & S_IWGRP) != 0 && !onlyThisUsers(here.st_gid));
        const bool sticky = (here.st_mode & S_ISVTX) != 0;
        if (!trusted(here.st_uid) ||
            (writable && (!sticky || !trusted(StatOf(folder.Get(), name.c_str()).st_uid))))
            return walked;
        UniqueFd next(::openat(folder.Get(), name.c_str(), WalkFlags));
        if (!next.IsOpen())
            FailToOpen(errno, parent);
        folder = std::move(next);
        walked = walked == "/" ? "/" + name : walked + "/" + name;
    }
    if (!MountIdentity::Of(folder.Get(), "").SameFile(m_parentId))
        throw PathSafety::Refusal(m_given, "changed while it was being checked.");
    return {};
}

void LinuxDeleteTarget::RefuseMountsInside() const
{
    if (!IsFolder())
        return;
    const UniqueFd item(::openat(Parent(), m_name.c_str(), WalkFlags));
    if (!item.IsOpen())
        FailToOpen(errno, m_path);
    if (!MountIdentity::Of(item.Get(), "").SameFile(m_item))
        throw PathSafety::Refusal(m_given, "changed while it was being checked.");

    // The mount table names mount points by their full path in this process's view, which is
    // what the kernel tells for an open folder.
    const std::string where = WhereIs(item.Get(), m_path);

    constexpr const char* Table = "/proc/self/mounts";
    const std::optional<std::string> table = LinuxMountEnumerator::ReadSysFile(Table);
    if (!table)
        throw std::system_error(errno, std::generic_category(),
                                "Cannot read the mount table '" + std::string(Table) + "'");
    const std::vector<ParsedEntry> inside = LinuxMountParser::EnumerateMatching(*table, where);
    if (!inside.empty())
        throw PathSafety::Refusal(
            m_given,
            "has another file system mounted inside, at '" +
                PathText::ForMessage(m_path + inside.front().MountPoint.substr(where.size())) +
                "'.");
}

bool LinuxDeleteTarget::StillInPlace() const
{
    try {
        return m_exists && MountIdentity::Of(Parent(), m_name.c_str()).SameFile(m_item);
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace harkel::core
