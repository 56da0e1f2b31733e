#pragma once

#include "Core/Platform/IPlatformShell.h"

#include <memory>

namespace harkel::core {

// Picks the platform shell of the operating system this build runs on.
class PlatformShellFactory
{
public:
    // Throws NotSupportedError ("No IPlatformShell implementation for " + the system's
    // description) where there is none. On Linux it probes for gio and nautilus, which can
    // block for up to 4 s.
    static std::unique_ptr<IPlatformShell> Create();
};

} // namespace harkel::core
