#pragma once

// Windows only: conversions between Core's UTF-8 text and the system's wide strings, and the
// system's text for an error code.
#include <cstdint>
#include <string>
#include <string_view>

namespace harkel::core {

std::wstring ToWide(std::string_view text);
std::string FromWide(std::wstring_view text);
// The system's message for a Win32 error or COM result code, without its line end;
// "Error " + the code when there is none.
std::string SystemErrorText(std::uint32_t code);

} // namespace harkel::core
