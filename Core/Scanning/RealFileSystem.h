#pragma once

#include "Core/Scanning/IFileSystem.h"

namespace harkel::core {

// IFileSystem over the live file system of a Linux machine.
//
// Thread-safe and stateless: every scan worker lists through one instance at once.
//
// Cost of one listing: one open of the directory, getdents64 into a large per-thread buffer,
// and per entry one statx relative to the open directory, so no path is resolved from the root
// again (a symbolic link costs one more statx through it, to learn whether it leads to a
// directory). Names are the bytes the kernel gave, valid UTF-8 or not. Only directories are ever
// opened: FIFOs, sockets and devices are examined by statx alone. A directory whose path is too
// long for the kernel (PATH_MAX) is reached step by step from an open ancestor.
class RealFileSystem final : public IFileSystem
{
public:
    DirectoryListing List(const std::string& absolutePath) const override;
    void ListInto(const std::string& absolutePath, ListingSink& sink) const override;
    std::optional<DirectoryIdentity> Identify(const std::string& absolutePath) const override;
};

} // namespace harkel::core
