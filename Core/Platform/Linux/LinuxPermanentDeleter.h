#pragma once

#include <string>

namespace harkel::core {

class LinuxDeleteTarget;

// Deletes a file, a link or a whole directory tree for good, without ever following a symbolic
// link and without leaving the file system (mount) it starts on.
//
// The item is reached and checked by LinuxDeleteTarget (no link on the way, not a mount point,
// still of the kind the scan saw); every step from there works relative to an open directory
// descriptor (openat with O_NOFOLLOW, unlinkat), so a directory swapped for a link while the
// delete runs is removed as a link, not entered, and a folder replaced between the check and
// the delete is left alone. The walk keeps an explicit stack and at most a small window of
// descriptors open (parents further up are reopened through ".." and checked by device and
// inode), so neither the stack nor the open-file limit bounds the depth of the tree. It stops
// at the first failure; what was removed before stays removed. A directory on another mount
// below the start is a failure and is left untouched (a bind mount of the same file system
// counts as another mount, told apart by its mount id).
//
// Thread-safe; blocks for the whole deletion, so callers run it off the UI thread.
class LinuxPermanentDeleter
{
public:
    // An item that no longer exists counts as deleted. Throws std::system_error or
    // std::runtime_error whose message names the entry that failed (a path over 4096 bytes
    // shortened).
    static void Delete(const LinuxDeleteTarget& target);

    // LinuxDeleteTarget::Open with nothing known of the item, then Delete: the path must be
    // absolute and lexically normal and not "/" (else std::invalid_argument), and no link on
    // the way to it is followed. Refusals throw PlatformShellException.
    static void Delete(const std::string& path);
};

} // namespace harkel::core
