/*
 * Picks the mount enumerator at compile time, so a binary holds just one branch of Create, and on
 * a platform with neither branch the call still compiles but throws when made.
 */
#include "Core/Scanning/MountEnumeratorFactory.h"

#include "Core/Platform/NotSupportedError.h"

#if defined(_WIN32)
#include "Core/Platform/Windows/WindowsMountEnumerator.h"
#elif defined(__linux__)
#include "Core/Platform/Linux/LinuxMountEnumerator.h"
#endif

namespace harkel::core {

std::unique_ptr<IMountEnumerator> MountEnumeratorFactory::Create()
{
#if defined(_WIN32)
    return std::make_unique<WindowsMountEnumerator>(IWindowsVolumeApi::System());
#elif defined(__linux__)
    return std::make_unique<LinuxMountEnumerator>();
#else
    throw NotSupportedError("No IMountEnumerator implementation for " + OsDescription());
#endif
}

} // namespace harkel::core
