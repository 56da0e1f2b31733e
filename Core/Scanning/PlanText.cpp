/*
 * Applies the plan files' rules for case, order, white space and hashing to UTF-8 text. Loops that
 * walk forward step by one ASCII byte or by the length DecodeUtf8 returns, which is at least 1, so
 * they end on malformed input too. Comparison and hashing split code points from 0x10000 up into
 * surrogate pairs, so both work on UTF-16 units.
 */
#include "Core/Scanning/PlanText.h"

namespace harkel::core {
namespace {

#include "Core/Scanning/UpperCaseTable.inc"

unsigned char Byte(const char* p)
{
    return static_cast<unsigned char>(*p);
}

// Walks UTF-8 text as UTF-16 code units.
class Utf16Units
{
public:
    explicit Utf16Units(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size())
    {}

    bool Next(char16_t& unit)
    {
        // 0 can stand for nothing pending, because a low surrogate is at least 0xDC00.
        if (m_low != 0) {
            unit = m_low;
            m_low = 0;
            return true;
        }
        if (m_p == m_end)
            return false;
        if (Byte(m_p) < 0x80) {
            unit = Byte(m_p++);
            return true;
        }
        char32_t cp = 0;
        m_p += PlanText::DecodeUtf8(m_p, m_end, cp);
        if (cp >= 0x10000) {
            // U+1F600 becomes 0xF600 here, which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            unit = static_cast<char16_t>(0xD800 + (cp >> 10));
            m_low = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            unit = static_cast<char16_t>(cp);
        }
        return true;
    }

private:
    const char* m_p;
    const char* m_end;
    char16_t m_low = 0; // the low surrogate still to hand out
};

} // namespace

std::size_t PlanText::IncompleteUtf8Tail(const char* p, const char* end)
{
    // Three bytes back are enough: the longest sequence has 4, and an incomplete one lacks at
    // least 1.
    for (std::size_t k = 1; k <= 3 && end - k >= p; ++k) {
        const unsigned char c = Byte(end - k);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        char32_t cp = 0;
        // A range ending in E2 82 gives 2: the lead E2 calls for 3 bytes, and the decoder accepts
        // the two present. For E0 80 it stops after 1 byte, so the result is 0.
        return length > k && DecodeUtf8(end - k, end, cp) == k ? k : 0;
    }
    return 0;
}

void PlanText::AppendUtf8(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char16_t PlanText::ToUpper(char16_t unit)
{
    // The high byte picks a page of deltas and the low byte the entry in it: 0x0431 looks up page
    // index 0x04, then entry 0x31. The cast wraps the sum to 16 bits.
    return static_cast<char16_t>(unit +
                                 UpperCaseDeltas[UpperCasePageIndex[unit >> 8]][unit & 0xFF]);
}

// text must not view into out, since appending may move out's buffer.
void PlanText::AppendUpper(std::string_view text, std::string& out)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const unsigned char c = Byte(p);
        if (c < 0x80) {
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
            ++p;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(p, end, cp);
        const char16_t upper = cp < 0x10000 ? ToUpper(static_cast<char16_t>(cp)) : 0;
        // The upper-case form may take a different number of UTF-8 bytes, so p moves on by the
        // source length.
        if (cp < 0x10000 && upper != cp)
            AppendUtf8(upper, out);
        else
            out.append(p, length); // unchanged, invalid bytes included
        p += length;
    }
}

int PlanText::CompareIgnoreCase(std::string_view a, std::string_view b)
{
    Utf16Units left(a);
    Utf16Units right(b);
    for (;;) {
        char16_t x = 0;
        char16_t y = 0;
        const bool hasX = left.Next(x);
        const bool hasY = right.Next(y);
        // With equal beginnings the shorter text sorts first: "ab" against "ABC" gives -1.
        if (!hasX || !hasY)
            return hasX ? 1 : hasY ? -1 : 0;
        x = ToUpper(x);
        y = ToUpper(y);
        // Surrogates compare as units, so U+1F600 (first unit 0xD83D) sorts before U+FF01.
        if (x != y)
            return x < y ? -1 : 1;
    }
}

bool PlanText::IsWhiteSpace(char32_t cp)
{
    if (cp <= 0x20)
        return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D);
    if (cp < 0x85)
        return false;
    return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
           cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// Empty text gives true. An invalid byte decodes as U+FFFD, which is not white space, and gives
// false.
bool PlanText::IsWhiteSpaceOnly(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        char32_t cp = 0;
        p += DecodeUtf8(p, end, cp);
        if (!IsWhiteSpace(cp))
            return false;
    }
    return true;
}

std::string_view PlanText::Trim(std::string_view text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end) {
        if (Byte(begin) < 0x80) {
            if (!IsWhiteSpace(Byte(begin)))
                break;
            ++begin;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = DecodeUtf8(begin, end, cp);
        if (!IsWhiteSpace(cp))
            break;
        begin += length;
    }
    while (begin != end) {
        if (Byte(end - 1) < 0x80) {
            if (!IsWhiteSpace(Byte(end - 1)))
                break;
            --end;
            continue;
        }
        const char* last = end - 1;
        // Steps back over at most 3 continuation bytes to a possible lead: for E3 80 80 (U+3000)
        // last stops at E3.
        while (last != begin && end - last < 4 && (Byte(last) & 0xC0) == 0x80)
            --last;
        char32_t cp = 0;
        // The sequence must end exactly at end, so a stray continuation byte after a space stops
        // the trimming and keeps both.
        if (last + DecodeUtf8(last, end, cp) != end || !IsWhiteSpace(cp))
            break;
        end = last;
    }
    return {begin, static_cast<std::size_t>(end - begin)};
}

std::uint32_t PlanText::Fnv1a16(std::string_view text, std::uint32_t basis)
{
    constexpr std::uint32_t Prime = 16777619u;
    std::uint32_t hash = basis;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        // For ASCII text the result equals FNV-1a over bytes: "a" gives 0xE40C292C from the
        // default basis.
        if (Byte(p) < 0x80) { // ASCII: one unit, the byte itself
            hash = (hash ^ Byte(p++)) * Prime;
            continue;
        }
        char32_t cp = 0;
        p += DecodeUtf8(p, end, cp);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            hash = (hash ^ (0xD800 + (cp >> 10))) * Prime;
            hash = (hash ^ (0xDC00 + (cp & 0x3FF))) * Prime;
        } else {
            // An invalid sequence enters the hash as the single unit 0xFFFD.
            hash = (hash ^ cp) * Prime;
        }
    }
    return hash;
}

} // namespace harkel::core
