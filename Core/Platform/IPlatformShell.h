#pragma once

#include "Core/Model/DirectoryIdentity.h"
#include "Core/Platform/AsyncResult.h"

#include <optional>
#include <stop_token>
#include <string>

namespace harkel::core {

// What the scan saw of an item handed to a delete, so that the delete can refuse an item that
// changed since. The default knows nothing: any kind, and no link anywhere on the item's path.
struct ScannedItem
{
    enum class ItemKind
    {
        Unknown,
        Folder,
        File, // anything that is not a folder: a file, a link, a device, a FIFO, a socket
    };

    ItemKind Kind = ItemKind::Unknown;
    // The root of the scan that found the item, as the user gave it (the item's path begins with
    // it), and the device and inode of the folder the scan listed there. Links in the root path
    // are the user's own choice of words and the scan followed them; the delete follows them too
    // only when they still lead to that very folder. Below the root it follows none.
    std::string RootPath;
    std::optional<DirectoryIdentity> RootIdentity;

    bool operator==(const ScannedItem&) const = default;
};

// What the desktop offers, and everything done to a file outside this process: open, reveal,
// trash, delete, properties, elevated relaunch.
//
// Called from the UI thread. Every operation completes later through its AsyncResult, failing
// with PlatformShellException; none blocks its caller for the duration of the work. Paths are
// the items' exact bytes from the size tree.
class IPlatformShell
{
public:
    virtual ~IPlatformShell() = default;

    virtual bool SupportsTrash() const = 0;
    virtual bool SupportsNativeProperties() const = 0;
    virtual bool SupportsElevation() const = 0;

    virtual AsyncResult<void> OpenFolderAsync(const std::string& path, std::stop_token token) = 0;
    virtual AsyncResult<void> OpenFileAsync(const std::string& path, std::stop_token token) = 0;
    // The deletes refuse an item that no longer matches what the scan saw of it.
    virtual AsyncResult<void> DeleteToTrashAsync(const std::string& path,
                                                 const ScannedItem& scanned,
                                                 std::stop_token token) = 0;
    virtual AsyncResult<void> DeletePermanentAsync(const std::string& path,
                                                   const ScannedItem& scanned,
                                                   std::stop_token token) = 0;
    virtual AsyncResult<void> ShowPropertiesAsync(const std::string& path,
                                                  std::stop_token token) = 0;
    // True when a new elevated instance was started with the argument.
    virtual AsyncResult<bool> RelaunchElevated(std::optional<std::string> argument) = 0;
};

} // namespace harkel::core
