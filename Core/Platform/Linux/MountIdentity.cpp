/*
 * Identifies an entry through statx, which can also tell its mount, and falls back to fstatat
 * where statx is missing or forbidden. After the fallback MountId stays empty and IsMountRoot
 * false, so OnAnotherMountThan has just the devices to compare. Other errors are thrown.
 */
#include "Core/Platform/Linux/MountIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>

namespace harkel::core {

MountIdentity MountIdentity::Of(int dirFd, const char* name)
{
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT |
                      (*name == '\0' ? AT_EMPTY_PATH : 0);
    struct statx info = {};
    if (::statx(dirFd, name, flags, STATX_TYPE | STATX_INO | STATX_MNT_ID, &info) == 0) {
        MountIdentity id;
        id.Device = makedev(info.stx_dev_major, info.stx_dev_minor);
        id.Inode = info.stx_ino;
        id.Type = info.stx_mode & S_IFMT;
        // Without this bit the id field was not filled in, and a stored 0 would pass for a real
        // mount id.
        if (info.stx_mask & STATX_MNT_ID)
            id.MountId = info.stx_mnt_id;
        // A bit missing from the mask means the kernel cannot tell, not that the entry is no mount
        // root.
        if (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
            id.IsMountRoot = (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
        return id;
    }
    // Without statx (an old kernel, or a sandbox that forbids it) only the device tells mounts
    // apart.
    if (errno != ENOSYS && errno != EPERM)
        throw std::system_error(errno, std::generic_category());
    struct stat st = {};
    if (::fstatat(dirFd, name, &st, flags & (AT_SYMLINK_NOFOLLOW | AT_EMPTY_PATH)) != 0)
        throw std::system_error(errno, std::generic_category());
    MountIdentity id;
    id.Device = st.st_dev;
    id.Inode = st.st_ino;
    id.Type = st.st_mode & S_IFMT;
    return id;
}

} // namespace harkel::core
