#include "UI/Util/DeferredPlatformShell.h"

#include "Core/Platform/PlatformShellFactory.h"

namespace harkel::ui {

DeferredPlatformShell::DeferredPlatformShell(Factory factory)
{
    if (!factory)
        factory = [] { return core::PlatformShellFactory::Create(); };
    m_shell = std::async(std::launch::async, [factory = std::move(factory)] {
                  return std::shared_ptr<core::IPlatformShell>(factory());
              }).share();
}

DeferredPlatformShell::~DeferredPlatformShell()
{
    m_shell.wait();
}

core::IPlatformShell& DeferredPlatformShell::Shell() const
{
    return *m_shell.get();
}

bool DeferredPlatformShell::SupportsTrash() const
{
    return Shell().SupportsTrash();
}

bool DeferredPlatformShell::SupportsNativeProperties() const
{
    return Shell().SupportsNativeProperties();
}

bool DeferredPlatformShell::SupportsElevation() const
{
    return Shell().SupportsElevation();
}

core::AsyncResult<void> DeferredPlatformShell::OpenFolderAsync(const std::string& path,
                                                               std::stop_token token)
{
    return Shell().OpenFolderAsync(path, std::move(token));
}

core::AsyncResult<void> DeferredPlatformShell::OpenFileAsync(const std::string& path,
                                                             std::stop_token token)
{
    return Shell().OpenFileAsync(path, std::move(token));
}

core::AsyncResult<void> DeferredPlatformShell::DeleteToTrashAsync(const std::string& path,
                                                                  std::stop_token token)
{
    return Shell().DeleteToTrashAsync(path, std::move(token));
}

core::AsyncResult<void> DeferredPlatformShell::DeletePermanentAsync(const std::string& path,
                                                                    std::stop_token token)
{
    return Shell().DeletePermanentAsync(path, std::move(token));
}

core::AsyncResult<void> DeferredPlatformShell::ShowPropertiesAsync(const std::string& path,
                                                                   std::stop_token token)
{
    return Shell().ShowPropertiesAsync(path, std::move(token));
}

core::AsyncResult<bool> DeferredPlatformShell::RelaunchElevated(std::optional<std::string> argument)
{
    return Shell().RelaunchElevated(std::move(argument));
}

} // namespace harkel::ui
