/*
 * Looks up the effective user's home in the account database; without an entry, it is empty.
 */
#include "Core/Platform/CurrentUser.h"

#include <pwd.h>
#include <unistd.h>

namespace harkel::core {

std::string CurrentUser::AccountHomeFolder()
{
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

} // namespace harkel::core
