#include "Core/Platform/PathText.h"

#include <cstdint>
#include <optional>

namespace harkel::core {
namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The code point that starts at `at`, moving `at` past it; none for an invalid sequence.
std::optional<std::uint32_t> NextCodePoint(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size())
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(byte))
            return std::nullopt;
        code = (code << 6) | (byte & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    at += length;
    return code;
}

// The Unicode White_Space property.
bool IsWhiteSpace(std::uint32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

} // namespace

std::string PathText::ForMessage(std::string_view path)
{
    if (path.size() <= MaxQuotedBytes)
        return std::string(path);
    // Never cut inside a character: the start ends before a continuation byte's sequence, the
    // end begins at a character's first byte.
    std::size_t head = KeptBytes;
    while (head > 0 && IsContinuation(static_cast<unsigned char>(path[head])))
        --head;
    std::size_t tail = path.size() - KeptBytes;
    while (tail < path.size() && IsContinuation(static_cast<unsigned char>(path[tail])))
        ++tail;
    return std::string(path.substr(0, head)) + "\u2026" + std::string(path.substr(tail));
}

bool PathText::IsBlank(std::string_view path)
{
    for (std::size_t at = 0; at < path.size();) {
        const std::optional<std::uint32_t> c = NextCodePoint(path, at);
        if (!c || !IsWhiteSpace(*c))
            return false;
    }
    return true;
}

} // namespace harkel::core
