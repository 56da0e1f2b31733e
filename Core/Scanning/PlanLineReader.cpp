/*
 * Turns UTF-8, UTF-16 or UTF-32 bytes into lines of UTF-8. Next cuts lines out of m_text and, when
 * no certain terminator is left there, calls ReadMore, which drops the text already handed out,
 * reads a chunk into m_raw and decodes it onto m_text. The encoding is settled once, before the
 * first decoding. Bytes of a character split between two chunks wait at the front of m_raw for the
 * next read. In-memory input takes the same path as one final chunk.
 */
#include "Core/Scanning/PlanLineReader.h"

#include "Core/Scanning/IFileSystem.h"
#include "Core/Scanning/PlanText.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace harkel::core {
namespace {

constexpr std::size_t ChunkSize = std::size_t{1} << 20;

unsigned char Byte(const std::string& bytes, std::size_t i)
{
    return static_cast<unsigned char>(bytes[i]);
}

[[noreturn]] void ThrowFileError(const char* verb, const std::string& path, int error)
{
    const auto kind = error == EACCES || error == EPERM ? FileSystemError::Kind::AccessDenied
                                                        : FileSystemError::Kind::IoError;
    throw FileSystemError(kind,
                          std::string("Could not ") + verb + " '" + path +
                              "': " + std::generic_category().message(error) + ".",
                          error);
}

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// U+FFFD written out, as opposed to an invalid sequence decoded as U+FFFD.
bool IsEncodedReplacement(const char* p, std::size_t length)
{
    return length == 3 && std::memcmp(p, "\xEF\xBF\xBD", 3) == 0;
}

bool IsHighSurrogate(std::uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(std::uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

void PlanLineReader::FileCloser::operator()(std::FILE* file) const
{
    std::fclose(file);
}

PlanLineReader PlanLineReader::Open(const std::string& path)
{
    PlanLineReader reader;
    reader.m_path = path;
    reader.m_file.reset(std::fopen(path.c_str(), "rb"));
    if (!reader.m_file)
        ThrowFileError("open", path, errno);
    return reader;
}

PlanLineReader PlanLineReader::FromFile(std::FILE* file, std::string path)
{
    PlanLineReader reader;
    reader.m_file.reset(file);
    reader.m_path = std::move(path);
    return reader;
}

PlanLineReader PlanLineReader::FromBytes(std::string bytes)
{
    PlanLineReader reader;
    // The size is taken before the move empties bytes. With no m_file, the first ReadMore treats
    // these bytes as the whole input.
    reader.m_rawSize = bytes.size();
    reader.m_raw = std::move(bytes);
    return reader;
}

PlanLineReader::PlanLineReader(PlanLineReader&&) noexcept = default;
PlanLineReader& PlanLineReader::operator=(PlanLineReader&&) noexcept = default;
PlanLineReader::~PlanLineReader() = default;

bool PlanLineReader::Next(std::string_view& line)
{
    for (;;) {
        const char* const data = m_text.data();
        const char* const begin = data + m_position;
        const char* const end = data + m_text.size();
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
        const char* const stop = lf ? lf : end;
        const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', stop - begin));
        // A CR that is the last decoded character counts only once the input has ended. Otherwise
        // a CR LF split between two chunks would end the line twice and give an extra empty line.
        if (cr && (cr + 1 != end || m_inputEnded)) {
            line = {begin, static_cast<std::size_t>(cr - begin)};
            // From position 0, "a\r\nb" has its CR at 1 and goes on at 3, while "a\rb" goes on at
            // 2.
            m_position =
                static_cast<std::size_t>(cr - data) + (cr + 1 != end && cr[1] == '\n' ? 2 : 1);
            return true;
        }
        if (lf && !cr) {
            line = {begin, static_cast<std::size_t>(lf - begin)};
            m_position = static_cast<std::size_t>(lf - data) + 1;
            return true;
        }
        // No terminator yet, or a CR at the very end that may be the first half of CR LF.
        if (ReadMore())
            continue;
        // ReadMore returned false before touching m_text, so begin and end still hold. What is
        // left is a last line without terminator, or nothing.
        if (begin == end)
            return false;
        line = {begin, static_cast<std::size_t>(end - begin)};
        m_position = m_text.size();
        return true;
    }
}

bool PlanLineReader::ReadMore()
{
    if (m_inputEnded)
        return false;
    // This moves the unread text to the front and so invalidates the line handed out last. An
    // unfinished line is kept and searched again from its start after the read.
    m_text.erase(0, m_position);
    m_position = 0;

    bool final = true;
    if (m_file) {
        // Sized once: a few undecoded bytes kept from the last chunk, then a whole chunk.
        if (m_raw.size() < ChunkSize + 8)
            m_raw.resize(ChunkSize + 8);
        // At most 3 bytes are left from the last decoding, so a full chunk fits behind them: part
        // of a UTF-8 or UTF-32 character, or a UTF-16 high surrogate and half a unit.
        const std::size_t read = std::fread(m_raw.data() + m_rawSize, 1, ChunkSize, m_file.get());
        m_rawSize += read;
        if (read < ChunkSize) {
            if (std::ferror(m_file.get()))
                ThrowFileError("read", m_path, errno);
        } else {
            // A full chunk does not show whether more follows. A file of exactly 1048576 bytes
            // needs a second read, which returns 0 and is the final one.
            final = false;
        }
        if (final)
            m_file.reset();
    }
    // Four bytes are needed to tell the UTF-32 mark FF FE 00 00 from the UTF-16 mark FF FE;
    // shorter input is judged when it ends.
    if (!m_detected && (final || m_rawSize >= 4))
        DetectEncoding();
    if (m_detected)
        Decode(final);
    // Set after decoding, with true returned even if no text was added, so that Next looks once
    // more and can now accept a CR at the end.
    m_inputEnded = final;
    return true;
}

void PlanLineReader::DetectEncoding()
{
    // Positions past the input give -1, which equals no byte, so short input cannot match a longer
    // mark.
    const auto at = [this](std::size_t i) { return i < m_rawSize ? Byte(m_raw, i) : -1; };
    std::size_t mark = 0;
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        mark = 3;
    } else if (at(0) == 0xFE && at(1) == 0xFF) {
        m_encoding = Encoding::Utf16Be;
        mark = 2;
    } else if (at(0) == 0xFF && at(1) == 0xFE) {
        const bool utf32 = at(2) == 0 && at(3) == 0;
        m_encoding = utf32 ? Encoding::Utf32Le : Encoding::Utf16Le;
        mark = utf32 ? 4 : 2;
    } else if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) {
        m_encoding = Encoding::Utf32Be;
        mark = 4;
    }
    Consume(mark);
    m_detected = true;
}

void PlanLineReader::Decode(bool final)
{
    std::size_t consumed = 0;
    const std::size_t size = m_rawSize;
    switch (m_encoding) {
    case Encoding::Utf8: {
        const char* const start = m_raw.data();
        // Before the end of the input, a sequence cut off by the chunk is held back for the next
        // call. At the end nothing is held back, and the cut sequence decodes as U+FFFD.
        const char* const end =
            start + size - (final ? 0 : PlanText::IncompleteUtf8Tail(start, start + size));
        // Valid runs are copied whole; each invalid sequence becomes one U+FFFD.
        const char* p = start;
        const char* run = start;
        char32_t cp = 0;
        while (p != end) {
            // ASCII eight bytes at a time, then straight to the first byte with its high bit set.
            if (end - p >= 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, p, 8);
                const std::uint64_t high = word & 0x8080808080808080u;
                if (high == 0) {
                    p += 8;
                    continue;
                }
                // In little-endian order the lowest set bit belongs to the earliest byte. If that
                // is byte 3, the lowest set bit is 31, and 31 / 8 moves p by 3. On other machines
                // p stays and one character is handled below.
                if constexpr (std::endian::native == std::endian::little)
                    p += std::countr_zero(high) / 8;
            }
            const auto c = static_cast<unsigned char>(p[0]);
            if (c < 0x80) {
                ++p;
                continue;
            }
            // Two- and three-byte sequences inline; the rest through the full decoder.
            if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && IsContinuation(p[1])) {
                p += 2;
                continue;
            }
            // E0 and ED are left to the full decoder, since their second byte has a narrower
            // range: E0 80 80 would be overlong and ED A0 80 a surrogate.
            if (c >= 0xE1 && c <= 0xEF && c != 0xED && end - p >= 3 && IsContinuation(p[1]) &&
                IsContinuation(p[2])) {
                p += 3;
                continue;
            }
            const std::size_t length = PlanText::DecodeUtf8(p, end, cp);
            if (cp == PlanText::ReplacementCharacter && !IsEncodedReplacement(p, length)) {
                m_text.append(run, static_cast<std::size_t>(p - run));
                PlanText::AppendUtf8(cp, m_text);
                run = p + length;
            }
            p += length;
        }
        m_text.append(run, static_cast<std::size_t>(end - run));
        consumed = static_cast<std::size_t>(end - start);
        break;
    }
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        const bool little = m_encoding == Encoding::Utf16Le;
        const auto unitAt = [&](std::size_t i) -> std::uint32_t {
            return little ? Byte(m_raw, i) | (Byte(m_raw, i + 1) << 8)
                          : (Byte(m_raw, i) << 8) | Byte(m_raw, i + 1);
        };
        const std::size_t whole = size / 2 * 2;
        while (consumed < whole) {
            const std::uint32_t unit = unitAt(consumed);
            if (IsHighSurrogate(unit)) {
                if (consumed + 2 < whole) {
                    const std::uint32_t next = unitAt(consumed + 2);
                    if (IsLowSurrogate(next)) {
                        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                        PlanText::AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00),
                                             m_text);
                        consumed += 4;
                        continue;
                    }
                } else if (!final) {
                    break; // its low half may come with the next chunk
                }
                // A high surrogate without its low half uses up only its own two bytes, so the
                // next unit is decoded in its own right.
                PlanText::AppendUtf8(PlanText::ReplacementCharacter, m_text);
            } else {
                PlanText::AppendUtf8(IsLowSurrogate(unit) ? PlanText::ReplacementCharacter : unit,
                                     m_text);
            }
            consumed += 2;
        }
        break;
    }
    case Encoding::Utf32Le:
    case Encoding::Utf32Be: {
        const bool little = m_encoding == Encoding::Utf32Le;
        for (; consumed + 4 <= size; consumed += 4) {
            std::uint32_t value = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                const std::size_t i = consumed + (little ? 3 - k : k);
                value = (value << 8) | Byte(m_raw, i);
            }
            const bool valid =
                value <= 0x10FFFF && !IsHighSurrogate(value) && !IsLowSurrogate(value);
            PlanText::AppendUtf8(valid ? value : PlanText::ReplacementCharacter, m_text);
        }
        break;
    }
    }
    if (final && consumed < size) { // a truncated unit at the very end
        PlanText::AppendUtf8(PlanText::ReplacementCharacter, m_text);
        consumed = size;
    }
    Consume(consumed);
}

void PlanLineReader::Consume(std::size_t count)
{
    // The ranges may overlap, hence memmove. m_raw keeps its size, so only m_rawSize tells how
    // much of it is input; count must not exceed that.
    std::memmove(m_raw.data(), m_raw.data() + count, m_rawSize - count);
    m_rawSize -= count;
}

} // namespace harkel::core
