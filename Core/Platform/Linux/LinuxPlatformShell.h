#pragma once

#include "Core/Platform/IPlatformShell.h"

#include <string>
#include <vector>

namespace harkel::core {

// The platform shell of a Linux desktop: xdg-open opens files and folders, gio moves to the
// trash, nautilus shows properties; deletes for good are done here. Whether gio and nautilus
// exist is asked once, in the constructor, through "which".
//
// Called from the UI thread. The constructor blocks for the two probes (at most 2 s each); every
// operation returns at once and completes on a Core-owned thread. The tools are started
// directly, never through a shell, and every path they get is absolute, so none can be read as
// an option. A cancelled operation stops waiting; its tool keeps running and is reaped later.
class LinuxPlatformShell final : public IPlatformShell
{
public:
    LinuxPlatformShell();

    bool SupportsTrash() const override { return m_gioFound; }
    bool SupportsNativeProperties() const override { return m_nautilusFound; }
    bool SupportsElevation() const override { return false; }

    AsyncResult<void> OpenFolderAsync(const std::string& path, std::stop_token token) override;
    AsyncResult<void> OpenFileAsync(const std::string& path, std::stop_token token) override;
    // Both deletes reach the item from "/" without following a link and refuse it when it
    // changed since the scan (LinuxDeleteTarget), or when another file system is mounted inside
    // it; the trash also where another user could rename a folder on the path, since gio looks
    // the path up again. They run on a Core-owned thread, not the caller's. The permanent delete
    // does not use the token.
    AsyncResult<void> DeleteToTrashAsync(const std::string& path, const ScannedItem& scanned,
                                         std::stop_token token) override;
    AsyncResult<void> DeletePermanentAsync(const std::string& path, const ScannedItem& scanned,
                                           std::stop_token token) override;
    AsyncResult<void> ShowPropertiesAsync(const std::string& path, std::stop_token token) override;
    // Always false on Linux.
    AsyncResult<bool> RelaunchElevated(std::optional<std::string> argument) override;

private:
    static bool WhichExists(const std::string& program);
    // path: the operand the tool's report may name, quoted as messages quote paths.
    static AsyncResult<void> RunAsync(const std::string& file,
                                      const std::vector<std::string>& arguments,
                                      const std::string& path, std::stop_token token);

    bool m_gioFound = false;
    bool m_nautilusFound = false;
};

} // namespace harkel::core
