/*
 * Names the system by a constant, without asking Windows for details.
 */
#include "Core/Platform/NotSupportedError.h"

namespace harkel::core {

std::string OsDescription()
{
    return "Microsoft Windows";
}

} // namespace harkel::core
