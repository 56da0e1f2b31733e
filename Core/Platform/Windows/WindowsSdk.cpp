/*
 * Turns the text form of a GUID into its binary fields. Guid::Parse checks the length and the
 * dashes, has ParseHex read the five digit groups, and fills a Guid only once all of them are
 * valid, so malformed text never yields a partly filled one.
 */
#include "Core/Platform/Windows/WindowsSdk.h"

namespace harkel::core::windows_sdk {
namespace {

// Has no overflow check: more than 16 digits would push the first ones out. The longest group
// passed here has 12.
std::optional<std::uint64_t> ParseHex(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

} // namespace

std::optional<Guid> Guid::Parse(std::string_view text)
{
    // 8-4-4-4-12 hexadecimal digits.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-')
        return std::nullopt;
    const auto data1 = ParseHex(text.substr(0, 8));
    const auto data2 = ParseHex(text.substr(9, 4));
    const auto data3 = ParseHex(text.substr(14, 4));
    const auto clock = ParseHex(text.substr(19, 4));
    const auto node = ParseHex(text.substr(24, 12));
    if (!data1 || !data2 || !data3 || !clock || !node)
        return std::nullopt;
    Guid guid;
    guid.Data1 = static_cast<std::uint32_t>(*data1);
    guid.Data2 = static_cast<std::uint16_t>(*data2);
    guid.Data3 = static_cast<std::uint16_t>(*data3);
    // Data4 holds bytes in text order, so the high byte goes first: "9277" gives 0x92, then 0x77.
    guid.Data4[0] = static_cast<std::uint8_t>(*clock >> 8);
    guid.Data4[1] = static_cast<std::uint8_t>(*clock);
    // The shift falls from 40 to 0, taking the leftmost digit pair first.
    for (int i = 0; i < 6; ++i)
        guid.Data4[2 + i] = static_cast<std::uint8_t>(*node >> (40 - 8 * i));
    return guid;
}

} // namespace harkel::core::windows_sdk
