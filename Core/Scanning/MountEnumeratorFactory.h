#pragma once

#include "Core/Scanning/IMountEnumerator.h"

#include <memory>

namespace harkel::core {

// Picks the mount enumerator of the operating system this build runs on.
class MountEnumeratorFactory
{
public:
    // Throws NotSupportedError ("No IMountEnumerator implementation for " + the system's
    // description) where there is none.
    static std::unique_ptr<IMountEnumerator> Create();
};

} // namespace harkel::core
