#pragma once

#include "Core/Platform/AsyncResult.h"

#include <optional>
#include <stop_token>
#include <string>

namespace harkel::core {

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
    virtual AsyncResult<void> DeleteToTrashAsync(const std::string& path,
                                                 std::stop_token token) = 0;
    virtual AsyncResult<void> DeletePermanentAsync(const std::string& path,
                                                   std::stop_token token) = 0;
    virtual AsyncResult<void> ShowPropertiesAsync(const std::string& path,
                                                  std::stop_token token) = 0;
    // True when a new elevated instance was started with the argument.
    virtual AsyncResult<bool> RelaunchElevated(std::optional<std::string> argument) = 0;
};

} // namespace harkel::core
