#pragma once

#include "Core/Platform/IPlatformShell.h"

#include <functional>
#include <future>
#include <memory>

namespace harkel::ui {

// A platform shell made on a thread of its own, so that the window does not wait for the
// shell's start-up probes (on Linux "which" for the desktop tools, up to seconds on a stalled
// system). Every call waits for the real shell, then hands on to it; by the time the user asks
// for a delete or properties, the probes have long ended.
//
// Called from the UI thread, like any shell. A failure to make the shell is rethrown by every
// call. Destroying it waits for the making to end.
class DeferredPlatformShell final : public core::IPlatformShell
{
public:
    using Factory = std::function<std::unique_ptr<core::IPlatformShell>()>;

    // Default: PlatformShellFactory::Create.
    explicit DeferredPlatformShell(Factory factory = {});
    ~DeferredPlatformShell() override;

    bool SupportsTrash() const override;
    bool SupportsNativeProperties() const override;
    bool SupportsElevation() const override;

    core::AsyncResult<void> OpenFolderAsync(const std::string& path,
                                            std::stop_token token) override;
    core::AsyncResult<void> OpenFileAsync(const std::string& path, std::stop_token token) override;
    core::AsyncResult<void> DeleteToTrashAsync(const std::string& path,
                                               std::stop_token token) override;
    core::AsyncResult<void> DeletePermanentAsync(const std::string& path,
                                                 std::stop_token token) override;
    core::AsyncResult<void> ShowPropertiesAsync(const std::string& path,
                                                std::stop_token token) override;
    core::AsyncResult<bool> RelaunchElevated(std::optional<std::string> argument) override;

private:
    core::IPlatformShell& Shell() const;

    std::shared_future<std::shared_ptr<core::IPlatformShell>> m_shell;
};

} // namespace harkel::ui
