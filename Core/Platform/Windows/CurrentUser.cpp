/*
 * Asks the shell for the user's profile folder, frees the buffer it allocated, and gives an empty
 * string on failure.
 */
#include "Core/Platform/CurrentUser.h"

#include "Core/Platform/Windows/SystemText.h"

#include <shlobj.h>
#include <windows.h>

namespace harkel::core {

std::string CurrentUser::AccountHomeFolder()
{
    PWSTR path = nullptr;
    std::string home;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path)))
        home = FromWide(path);
    ::CoTaskMemFree(path);
    return home;
}

} // namespace harkel::core
