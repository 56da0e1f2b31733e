/*
 * Converts names between UTF-8 and UTF-16 and builds on that for paths and prefix tests. The two
 * converters mirror each other on unpaired surrogates, which pass through as three bytes instead
 * of being replaced. Comparison and trimming go to PlanText, so its case mapping applies in each
 * of the comparisons.
 */
#include "Core/Platform/Windows/WindowsText.h"

#include "Core/Scanning/PlanText.h"

namespace harkel::core {

std::u16string WindowsText::ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const auto lead = static_cast<unsigned char>(*p);
        // A surrogate written as three bytes (ED A0..BF xx) is kept as that code unit.
        if (lead == 0xED && end - p >= 3 && (static_cast<unsigned char>(p[1]) & 0xE0) == 0xA0 &&
            (static_cast<unsigned char>(p[2]) & 0xC0) == 0x80) {
            // Puts the low 12 bits back under 0xD000: ED A0 80 gives 0xD800. The masks also drop
            // the sign bits of a negative char.
            out += static_cast<char16_t>(0xD000 | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
            continue;
        }
        char32_t cp = 0;
        p += PlanText::DecodeUtf8(p, end, cp);
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            // Splits the 20 bits left into a surrogate pair: U+1F600 leaves 0xF600, which gives
            // 0xD83D and 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    }
    return out;
}

std::string WindowsText::ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            PlanText::AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00), out);
            // The low half was consumed with the high one; without this step it would be written
            // again as an unpaired surrogate.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // An unpaired surrogate is encoded by hand as the three bytes ToUtf16 recognises:
            // 0xD800 becomes ED A0 80.
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            PlanText::AppendUtf8(unit, out);
        }
    }
    return out;
}

std::u16string WindowsText::ExtendedLengthPath(std::string_view path)
{
    std::u16string wide = ToUtf16(path);
    for (char16_t& unit : wide) {
        if (unit == u'/')
            unit = u'\\';
    }
    // Tested after the separators are turned, so "C:/x" counts too. "C:x" does not: it is relative
    // to the drive's current folder and must stay unprefixed.
    const bool drive = wide.size() >= 3 && wide[1] == u':' && wide[2] == u'\\';
    const bool namespaced = wide.starts_with(u"\\\\?\\") || wide.starts_with(u"\\\\.\\");
    if (drive)
        return u"\\\\?\\" + wide;
    // The namespaced forms also begin with two backslashes, so they are ruled out first. The
    // server name follows the prefix without its own leading pair.
    if (!namespaced && wide.starts_with(u"\\\\") && wide.size() > 2)
        return u"\\\\?\\UNC\\" + wide.substr(2);
    return wide;
}

int WindowsText::CompareIgnoreCase(std::string_view a, std::string_view b)
{
    return PlanText::CompareIgnoreCase(a, b);
}

bool WindowsText::EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return PlanText::CompareIgnoreCase(a, b) == 0;
}

bool WindowsText::StartsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    // Compared as UTF-16 units: the upper-case mapping keeps their number, not the UTF-8 length.
    const std::u16string units = ToUtf16(text);
    const std::u16string start = ToUtf16(prefix);
    // Keeps the loop within units; an empty prefix matches any text.
    if (start.size() > units.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (PlanText::ToUpper(units[i]) != PlanText::ToUpper(start[i]))
            return false;
    }
    return true;
}

std::string WindowsText::Trim(std::string_view text)
{
    return std::string(PlanText::Trim(text));
}

} // namespace harkel::core
