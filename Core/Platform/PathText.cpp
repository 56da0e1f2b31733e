#include "Core/Platform/PathText.h"

#include <algorithm>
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

// Characters a message must not show raw: they end or break the text, or reorder what follows.
bool IsHiddenControl(std::uint32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

constexpr char HexDigits[] = "0123456789ABCDEF";

void AppendEscaped(std::string& out, std::string_view text, bool keepLayout)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const std::optional<std::uint32_t> c = NextCodePoint(text, at);
        if (!c) {
            out += text[start]; // not UTF-8: left as it is
            at = start + 1;
            continue;
        }
        if (!IsHiddenControl(*c) || (keepLayout && (*c == '\n' || *c == '\t'))) {
            out.append(text.substr(start, at - start));
            continue;
        }
        switch (*c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (*c < 0x80) {
                out += "\\x";
                out += HexDigits[*c >> 4];
                out += HexDigits[*c & 0xF];
            } else {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += HexDigits[(*c >> shift) & 0xF];
            }
        }
    }
}

// The start and the end of a text longer than MaxQuotedBytes, "…" between; else the text.
std::string Shorten(std::string_view text)
{
    if (text.size() <= PathText::MaxQuotedBytes)
        return std::string(text);
    // Never cut inside a character: the start ends before a continuation byte's sequence, the
    // end begins at a character's first byte.
    std::size_t head = PathText::KeptBytes;
    while (head > 0 && IsContinuation(static_cast<unsigned char>(text[head])))
        --head;
    std::size_t tail = text.size() - PathText::KeptBytes;
    while (tail < text.size() && IsContinuation(static_cast<unsigned char>(text[tail])))
        ++tail;
    return std::string(text.substr(0, head)) + "\u2026" + std::string(text.substr(tail));
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path a "file://" URI names (empty or "localhost" host, percent escapes decoded); none when
// it is no such URI.
std::optional<std::string> FileUriPath(std::string_view uri)
{
    constexpr std::string_view Scheme = "file://";
    if (!uri.starts_with(Scheme))
        return std::nullopt;
    uri.remove_prefix(Scheme.size());
    if (uri.starts_with("localhost/"))
        uri.remove_prefix(std::string_view("localhost").size());
    if (!uri.starts_with('/'))
        return std::nullopt;
    std::string path;
    path.reserve(uri.size());
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] != '%') {
            path += uri[i];
            continue;
        }
        const int high = i + 2 < uri.size() ? HexValue(uri[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(uri[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

// Where a file URI of the path that starts at `at` ends, when there is one. A URI is written
// without blanks or controls; a tool may follow it with ":" (so may the path end in one).
std::optional<std::size_t> FileUriEnd(std::string_view text, std::size_t at, std::string_view path)
{
    std::size_t end = at;
    while (end < text.size() && text[end] > ' ' && text[end] < 0x7F)
        ++end;
    for (;;) {
        if (FileUriPath(text.substr(at, end - at)) == path)
            return end;
        if (end == at || text[end - 1] != ':')
            return std::nullopt;
        --end;
    }
}

} // namespace

std::string PathText::ForMessage(std::string_view path)
{
    return EscapeControls(Shorten(path));
}

std::string PathText::EscapeControls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text, false);
    return out;
}

std::string PathText::ToolReportForMessage(std::string_view report, std::string_view path)
{
    constexpr std::string_view Scheme = "file://";
    const std::string quoted = ForMessage(path);
    std::string out;
    std::size_t at = 0;
    while (at < report.size()) {
        const std::size_t uri = report.find(Scheme, at);
        const std::size_t plain = path.empty() ? std::string_view::npos : report.find(path, at);
        const std::size_t next = std::min(uri, plain);
        AppendEscaped(out, report.substr(at, next - at), true);
        if (next == std::string_view::npos)
            break;
        if (next == plain) {
            out += quoted;
            at = plain + path.size();
        } else if (const std::optional<std::size_t> end = FileUriEnd(report, uri, path)) {
            out += quoted;
            at = *end;
        } else {
            out += Scheme;
            at = uri + Scheme.size();
        }
    }
    return Shorten(out);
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
