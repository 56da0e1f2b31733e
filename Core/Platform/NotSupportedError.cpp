/*
 * Describes the running system for messages: a fixed name on Windows, elsewhere uname's fields, or
 * a fallback phrase when uname fails.
 */
#include "Core/Platform/NotSupportedError.h"

#if defined(_WIN32)

namespace harkel::core {

std::string OsDescription()
{
    return "Microsoft Windows";
}

} // namespace harkel::core

#else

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

#endif
