#pragma once

#include <cstdint>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace harkel::core {

// Which file and which mount an entry is: device and inode, and the mount's id where the kernel
// tells it (statx with STATX_MNT_ID, Linux 5.8 on). Two entries of one file system can still
// sit on two mounts (a bind mount of a folder); only the mount id tells those apart.
//
// A plain value; Of may be called from any thread.
struct MountIdentity
{
    dev_t Device = 0;
    ino_t Inode = 0;
    std::optional<std::uint64_t> MountId; // absent where the kernel does not tell it
    bool IsMountRoot = false;             // the top of a mount, as far as the kernel tells
    mode_t Type = 0;                      // the file type bits of the mode (S_IFMT)

    // The entry `name` in the open directory dirFd, never following a final link; an empty name
    // means dirFd itself. Throws std::system_error.
    static MountIdentity Of(int dirFd, const char* name);

    bool IsDirectory() const { return (Type & S_IFMT) == S_IFDIR; }
    bool IsSymlink() const { return (Type & S_IFMT) == S_IFLNK; }

    bool SameFile(const MountIdentity& other) const
    {
        return Device == other.Device && Inode == other.Inode;
    }

    // True when this entry lies on another mount than `parent`, the directory that holds it or
    // the top of a walk: another device, the top of a mount, or another mount id.
    bool OnAnotherMountThan(const MountIdentity& parent) const
    {
        return Device != parent.Device || IsMountRoot ||
               (MountId && parent.MountId && *MountId != *parent.MountId);
    }
};

} // namespace harkel::core
