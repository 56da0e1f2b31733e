/*
 * Turns the mount table into MountInfo lists. Each enumeration reads the table with ReadSysFile,
 * has LinuxMountParser pick the entries, and then adds what its caller asked for: sizes through
 * TryStatVfs, or sizes and the medium in EnumerateAll. An unreadable table gives an empty list,
 * which callers can't tell from a table without matching mounts.
 */
#include "Core/Platform/Linux/LinuxMountEnumerator.h"

#include "Core/Platform/Linux/LinuxMediaKindResolver.h"
#include "Core/Platform/Linux/LinuxMountParser.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <tuple>
#include <unistd.h>

namespace harkel::core {

namespace {

// Needs nothing but the table entry and so can't block on the mount itself. A size of 0 with
// absent free bytes means not measured, the same pair TryStatVfs gives on failure.
MountInfo ToUnsizedMountInfo(const ParsedEntry& entry, MediaKind media)
{
    return MountInfo{
        .Path = entry.MountPoint,
        .FilesystemType = entry.FilesystemType,
        .SizeBytes = 0,
        .IsNetworkMount = MountInfo::NetworkFilesystemTypes().Contains(entry.FilesystemType),
        .Label = std::nullopt,
        .FreeBytes = std::nullopt,
        .Media = media,
    };
}

MountInfo ToMountInfo(const ParsedEntry& entry, MediaKind media)
{
    MountInfo mount = ToUnsizedMountInfo(entry, media);
    std::tie(mount.SizeBytes, mount.FreeBytes) = LinuxMountEnumerator::TryStatVfs(entry.MountPoint);
    return mount;
}

void SortByPath(std::vector<MountInfo>& mounts)
{
    // Stable, so that several mounts on one path keep their table order. Paths compare byte by
    // byte.
    std::stable_sort(mounts.begin(), mounts.end(),
                     [](const MountInfo& a, const MountInfo& b) { return a.Path < b.Path; });
}

} // namespace

LinuxMountEnumerator::LinuxMountEnumerator(std::string mountTablePath)
    : m_mountTablePath(std::move(mountTablePath))
{}

std::vector<MountInfo> LinuxMountEnumerator::EnumerateUnder(const std::string& rootPath) const
{
    std::vector<MountInfo> mounts = EnumerateUnderUnsized(rootPath);
    // Filling in sizes leaves the paths alone, so the order set by the unsized listing still
    // holds. The medium stays Unknown here.
    for (MountInfo& mount : mounts)
        std::tie(mount.SizeBytes, mount.FreeBytes) = TryStatVfs(mount.Path);
    return mounts;
}

std::vector<MountInfo>
LinuxMountEnumerator::EnumerateUnderUnsized(const std::string& rootPath) const
{
    const auto table = ReadSysFile(m_mountTablePath);
    if (!table)
        return {};
    std::vector<MountInfo> mounts;
    for (const ParsedEntry& entry : LinuxMountParser::Parse(*table, rootPath))
        mounts.push_back(ToUnsizedMountInfo(entry, MediaKind::Unknown));
    SortByPath(mounts);
    return mounts;
}

std::vector<std::string>
LinuxMountEnumerator::EnumerateAutoExcludedUnder(const std::string& rootPath) const
{
    const auto table = ReadSysFile(m_mountTablePath);
    if (!table)
        return {};
    // These paths stay in table order; only the MountInfo lists are sorted.
    return LinuxMountParser::ParsePseudoPaths(*table, rootPath);
}

std::vector<MountInfo> LinuxMountEnumerator::EnumerateAll() const
{
    const auto table = ReadSysFile(m_mountTablePath);
    if (!table)
        return {};
    std::vector<MountInfo> mounts;
    for (const ParsedEntry& entry : LinuxMountParser::ParseAll(*table))
        mounts.push_back(
            ToMountInfo(entry, LinuxMediaKindResolver::Resolve(entry.Device, &ReadSysFile)));
    SortByPath(mounts);
    return mounts;
}

std::pair<std::int64_t, std::optional<std::int64_t>>
LinuxMountEnumerator::TryStatVfs(const std::string& path)
{
    struct statvfs info = {};
    if (::statvfs(path.c_str(), &info) != 0)
        return {0, std::nullopt};
    // Block counts are in units of f_frsize, not f_bsize: 4096 * 1000 blocks is 4096000 bytes.
    // f_bavail leaves out the blocks reserved for root, so free bytes can be less than the unused
    // space.
    const auto fragment = static_cast<std::uint64_t>(info.f_frsize);
    return {static_cast<std::int64_t>(fragment * info.f_blocks),
            static_cast<std::int64_t>(fragment * info.f_bavail)};
}

std::optional<std::string> LinuxMountEnumerator::ReadSysFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Files under /proc and /sys report no useful size: read until the end.
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure; nothing was read, so the same read is
        // tried again.
        if (got < 0 && errno == EINTR)
            continue;
        // Text read so far is dropped: a cut-off table would pass for a complete one with fewer
        // mounts.
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        // The buffer has no terminating zero, so the count from read sets the length.
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

} // namespace harkel::core
