/*
 * Elevated means effective user id 0, whatever the real user id is.
 */
#include "Core/Platform/ProcessElevation.h"

#include <unistd.h>

namespace harkel::core {

bool ProcessElevation::IsElevated()
{
    return ::geteuid() == 0;
}

} // namespace harkel::core
