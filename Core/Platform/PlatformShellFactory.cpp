#include "Core/Platform/PlatformShellFactory.h"

#include "Core/Platform/NotSupportedError.h"

#if defined(__linux__)
#include "Core/Platform/Linux/LinuxPlatformShell.h"
#endif

namespace harkel::core {

std::unique_ptr<IPlatformShell> PlatformShellFactory::Create()
{
#if defined(__linux__)
    return std::make_unique<LinuxPlatformShell>();
#else
    throw NotSupportedError("No IPlatformShell implementation for " + OsDescription());
#endif
}

} // namespace harkel::core
