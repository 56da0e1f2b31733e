#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace harkel::core {

// The Unicode rules of plan files over UTF-8 text. Plan text is held as UTF-8 (what the scan
// stores and shows), while case-insensitive matching, ordering and the timestamp hash work on
// the text's UTF-16 code units, so that they do not depend on how the text was stored.
//
// Case-insensitive means: compare code unit by code unit after mapping each unit through the
// simple upper-case mapping (UpperCaseTable.inc). A unit outside the basic plane (a surrogate)
// maps to itself.
//
// Invalid UTF-8 decodes as U+FFFD, one per maximal invalid subsequence; nothing here fails.
//
// Thread-safe: pure functions.
class PlanText
{
public:
    static constexpr char32_t ReplacementCharacter = 0xFFFD;

    // Decodes one code point at p (p < end); inline, as it runs for every non-ASCII character.
    // Returns the number of bytes taken (at least 1) and the code point in cp; an invalid or
    // truncated sequence gives ReplacementCharacter and the length of its maximal valid prefix (at
    // least 1).
    static std::size_t DecodeUtf8(const char* p, const char* end, char32_t& cp);

    // How many leading bytes of [p, end) form an incomplete but so far valid sequence at the end
    // of the range: 0 when the range ends on a whole code point or on invalid bytes.
    static std::size_t IncompleteUtf8Tail(const char* p, const char* end);

    // Appends cp (a scalar value) as UTF-8.
    static void AppendUtf8(char32_t cp, std::string& out);

    static char16_t ToUpper(char16_t unit);

    // Appends text with every basic-plane character upper-cased; other bytes unchanged.
    static void AppendUpper(std::string_view text, std::string& out);

    // Ordinal comparison of the upper-cased UTF-16 code units: < 0, 0 or > 0.
    static int CompareIgnoreCase(std::string_view a, std::string_view b);

    // Unicode White_Space.
    static bool IsWhiteSpace(char32_t cp);
    static bool IsWhiteSpaceOnly(std::string_view text);
    static std::string_view Trim(std::string_view text);

    // 32-bit FNV-1a fed with the text's UTF-16 code units (each whole unit, not its bytes).
    // Pass the hash of a prefix (cut at a code point) as basis to continue it.
    static constexpr std::uint32_t FnvOffsetBasis = 2166136261u;
    static std::uint32_t Fnv1a16(std::string_view text, std::uint32_t basis = FnvOffsetBasis);
};

inline std::size_t PlanText::DecodeUtf8(const char* p, const char* end, char32_t& cp)
{
    const auto lead = static_cast<unsigned char>(*p);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    // The allowed range of the second byte excludes overlong forms, surrogates and values
    // beyond U+10FFFF, so a sequence is invalid as soon as one byte falls outside its range.
    std::size_t need = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        value = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        value = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        cp = ReplacementCharacter;
        return 1;
    }
    const auto available = static_cast<std::size_t>(end - p);
    for (std::size_t i = 1; i <= need; ++i) {
        const auto byte = i < available ? static_cast<unsigned char>(p[i]) : 0;
        if (byte < low || byte > high) { // also the end of the text
            cp = ReplacementCharacter;
            return i;
        }
        value = (value << 6) | (byte & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    cp = value;
    return need + 1;
}

} // namespace harkel::core
