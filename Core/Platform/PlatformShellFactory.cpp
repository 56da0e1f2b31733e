/*
 * Settles the choice of shell at compile time: the same platform macros pick the header and the
 * class to build, and on any other system the call compiles but throws.
 */
#include "Core/Platform/PlatformShellFactory.h"

#include "Core/Platform/NotSupportedError.h"

#if defined(_WIN32)
#include "Core/Platform/Windows/WindowsPlatformShell.h"
#elif defined(__linux__)
#include "Core/Platform/Linux/LinuxPlatformShell.h"
#endif

namespace harkel::core {

std::unique_ptr<IPlatformShell> PlatformShellFactory::Create()
{
#if defined(_WIN32)
    return std::make_unique<WindowsPlatformShell>(IWindowsShellApi::System());
#elif defined(__linux__)
    return std::make_unique<LinuxPlatformShell>();
#else
    throw NotSupportedError("No IPlatformShell implementation for " + OsDescription());
#endif
}

} // namespace harkel::core
