/*
 * Joins the system name, release and version from uname; a failed call gives a fixed phrase
 * instead.
 */
#include "Core/Platform/NotSupportedError.h"

#include <sys/utsname.h>

namespace harkel::core {

std::string OsDescription()
{
    utsname name{};
    if (::uname(&name) != 0)
        return "an unknown operating system";
    return std::string(name.sysname) + " " + name.release + " " + name.version;
}

} // namespace harkel::core
