#pragma once

#include <string>
#include <string_view>

namespace harkel::core {

// Text as Windows takes it. Core holds text as UTF-8; Windows names are UTF-16 and may hold
// unpaired surrogates, which travel in the UTF-8 form as their own three-byte sequences
// (WTF-8), so that every name read from the system is given back to it unchanged.
//
// Pure functions; any thread.
class WindowsText
{
public:
    // UTF-8 (or WTF-8) to UTF-16; an invalid byte sequence becomes U+FFFD.
    static std::u16string ToUtf16(std::string_view text);
    // UTF-16 to UTF-8, unpaired surrogates kept as WTF-8.
    static std::string ToUtf8(std::u16string_view text);

    // The form of an absolute path that Windows takes past MAX_PATH: "C:\x" becomes "\\?\C:\x"
    // and "\\server\share\x" "\\?\UNC\server\share\x", with every "/" turned into "\". Such a
    // path is not normalised by the system, so "." and ".." must not be in it. Paths already in
    // that form or the device namespace, and relative paths, come back with only their
    // separators turned.
    static std::u16string ExtendedLengthPath(std::string_view path);

    // Ordinal comparison of the UTF-16 code units after the simple upper-case mapping, as the
    // Windows file systems compare names: < 0, 0 or > 0.
    static int CompareIgnoreCase(std::string_view a, std::string_view b);
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b);
    static bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

    // The text without leading and trailing Unicode white space.
    static std::string Trim(std::string_view text);
};

} // namespace harkel::core
