#pragma once

#include "Core/Scanning/MountInfo.h"

#include <string>
#include <vector>

namespace harkel::core {

// The file systems mounted on this machine, read afresh at every call.
//
// Thread-safe and stateless: callers make one per request on a worker thread (never the UI
// thread; a network mount can make the size query hang) and drop it. No operation throws for an
// unreadable or malformed mount table: the lists come back empty or partial instead.
class IMountEnumerator
{
public:
    virtual ~IMountEnumerator() = default;

    // The real (non-pseudo) file systems mounted strictly below the root, sorted by Path.
    virtual std::vector<MountInfo> EnumerateUnder(const std::string& rootPath) const = 0;

    // The mounts of EnumerateUnder as the mount table alone tells them, no file system asked
    // (SizeBytes 0, FreeBytes absent), so a dead network mount cannot hold it up. Empty where the
    // platform cannot tell its mounts without asking them.
    virtual std::vector<MountInfo> EnumerateUnderUnsized(const std::string& rootPath) const
    {
        (void)rootPath;
        return {};
    }

    // The mount points of pseudo file systems strictly below the root, which a scan leaves out
    // without asking; in table order. Needs the mount table only, never a file system.
    virtual std::vector<std::string>
    EnumerateAutoExcludedUnder(const std::string& rootPath) const = 0;

    // Every real file system of the machine with its medium, sorted by Path.
    virtual std::vector<MountInfo> EnumerateAll() const = 0;
};

} // namespace harkel::core
