#pragma once

#include "Core/Scanning/IFileSystem.h"

namespace harkel::core {

// IFileSystem over the live file system of a Linux machine.
//
// Thread-safe and stateless: every scan worker lists through one instance at once.
//
// Cost of one listing: one open of the directory and one statx of it, getdents64 into a large
// per-thread buffer, and per entry one statx relative to the open directory, so no path is
// resolved from the root again (a symbolic link costs one more statx through it, to learn whether
// it leads to a directory). Names are the bytes the kernel gave, valid UTF-8 or not. Only
// directories are ever opened: FIFOs, sockets and devices are examined by statx alone. A
// directory whose path is too long for the kernel (PATH_MAX) is reached step by step from an open
// ancestor.
//
// A queued directory is opened without following a final link (unless it is a link the scan
// follows), and the directory opened must be the one the parent's listing saw (device and
// inode): a folder swapped for a link, or for another folder, after its parent was listed is
// refused with an I/O error instead of entered. It is opened by its path rather than relative to
// its parent, whose descriptor is long closed by then (keeping one open per queued folder would
// exhaust the descriptors on a wide tree); the identity check is what holds, whatever the path
// passes through.
class RealFileSystem final : public IFileSystem
{
public:
    DirectoryListing List(const std::string& absolutePath) const override;
    void ListInto(const std::string& absolutePath, const std::optional<ExpectedDirectory>& expected,
                  ListingSink& sink) const override;
    std::optional<DirectoryIdentity> Identify(const std::string& absolutePath) const override;
};

} // namespace harkel::core
