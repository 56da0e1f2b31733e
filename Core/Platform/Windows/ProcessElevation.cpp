/*
 * Tells whether the current process runs elevated by querying its own access token; if the token
 * cannot be opened or queried, the answer is false.
 */
#include "Core/Platform/ProcessElevation.h"

#include <windows.h>

namespace harkel::core {

bool ProcessElevation::IsElevated()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool known =
        ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
    ::CloseHandle(token);
    return known && elevation.TokenIsElevated != 0;
}

} // namespace harkel::core
