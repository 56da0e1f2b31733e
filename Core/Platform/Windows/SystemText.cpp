/*
 * Converts between UTF-8 and wide strings by way of WindowsText, and builds on that to return
 * system error messages as UTF-8.
 */
#include "Core/Platform/Windows/SystemText.h"

#include "Core/Platform/Windows/WindowsText.h"

#include <windows.h>

namespace harkel::core {

std::wstring ToWide(std::string_view text)
{
    const std::u16string wide = WindowsText::ToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}

std::string FromWide(std::wstring_view text)
{
    // wchar_t is 16 bits on Windows, so the text can be viewed as UTF-16 without a copy.
    return WindowsText::ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::string SystemErrorText(std::uint32_t code)
{
    wchar_t* buffer = nullptr;
    // Inserts are ignored because no arguments are passed for a message's placeholders. The system
    // allocates the buffer, which LocalFree must release.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || !buffer)
        return "Error " + std::to_string(code);
    std::wstring text(buffer, length);
    ::LocalFree(buffer);
    // "Access is denied.\r\n" becomes "Access is denied."
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    return FromWide(text);
}

} // namespace harkel::core
