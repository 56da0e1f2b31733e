/*
 * Builds attribute flags and a write time for a path from statx results. Resolve examines the path
 * itself first and, if it is a link, its target, whose type, mode and time then count. The result
 * is empty when the path can't be examined or its kind differs from what the caller expects.
 */
#include "Core/Platform/FileAttributesResolver.h"

#include <algorithm>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace harkel::core {
namespace {

constexpr unsigned StatMask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_MTIME;

bool Stat(const std::string& path, int flags, struct statx& out)
{
    return ::statx(AT_FDCWD, path.c_str(), flags | AT_NO_AUTOMOUNT, StatMask, &out) == 0;
}

bool EffectiveUserInGroup(gid_t group)
{
    if (::getegid() == group)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // This fails with -1 if the group list has grown since it was counted; the check below then
    // reports no membership.
    const int read = ::getgroups(count, groups.data());
    return read > 0 &&
           std::find(groups.begin(), groups.begin() + read, group) != groups.begin() + read;
}

// Readable but not writable by the permission bits that apply to the effective user.
bool IsReadOnly(const struct statx& entry)
{
    // Only the first class that matches counts, as in the kernel: with mode 0464 the owner gets
    // bits 4 and so read-only, though the group may write.
    int shift = 0; // others
    if (entry.stx_uid == ::geteuid())
        shift = 6;
    else if (EffectiveUserInGroup(entry.stx_gid))
        shift = 3;
    const unsigned bits = (entry.stx_mode >> shift) & 07u;
    return (bits & 04u) != 0 && (bits & 02u) == 0;
}

std::string_view LastComponent(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::optional<FileAttributesResolver::Result>
FileAttributesResolver::Resolve(const std::string& path, bool asDirectory)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    struct statx link = {};
    if (!Stat(path, AT_SYMLINK_NOFOLLOW, link))
        return std::nullopt;
    const bool isLink = S_ISLNK(link.stx_mode);
    struct statx entry = link;
    if (isLink) {
        struct statx target = {};
        if (Stat(path, 0, target))
            entry = target; // a dangling link keeps describing itself
    }
    const bool isDirectory = S_ISDIR(entry.stx_mode);
    if (isDirectory != asDirectory)
        return std::nullopt;

    std::uint32_t attributes = 0;
    if (IsReadOnly(entry))
        attributes |= ReadOnly;
    // Taken from the name as given, so a link is hidden by its own name, not its target's.
    if (LastComponent(path).starts_with('.'))
        attributes |= Hidden;
    if (isDirectory)
        attributes |= Directory;
    if (isLink)
        attributes |= ReparsePoint;
    if (attributes == 0)
        attributes = Normal;

    Result result;
    // A tick is 100 ns, counted from the Unix epoch: 500,000,000 ns adds 5,000,000 ticks.
    result.LastWriteTime = static_cast<Ticks>(entry.stx_mtime.tv_sec) * TicksPerSecond +
                           static_cast<Ticks>(entry.stx_mtime.tv_nsec) / 100;
    result.Attributes = attributes;
    return result;
}

} // namespace harkel::core
