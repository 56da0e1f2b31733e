/*
 * Checks how PlanLineReader turns raw bytes into UTF-8 lines: where a line ends, how a byte order
 * mark selects the encoding, what stands in for input that cannot be decoded, and how reads from
 * disk join up. The table tests pass bytes through ReadBytes, which reads from memory, while the
 * chunk and failure tests go through Open and a real path. ReadAll drains the reader for both the
 * table and the chunk tests.
 */
#include "Core/Scanning/PlanLineReader.h"

#include "Core/Scanning/IFileSystem.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

namespace harkel::core {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

Lines ReadAll(PlanLineReader& reader)
{
    // Owning copies: ReadBytes destroys its reader on return, so views into the reader could not
    // be handed back.
    Lines lines;
    std::string_view line;
    while (reader.Next(line))
        lines.emplace_back(line);
    return lines;
}

Lines ReadBytes(std::string bytes)
{
    PlanLineReader reader = PlanLineReader::FromBytes(std::move(bytes));
    return ReadAll(reader);
}

// U+FFFD, the replacement character, in UTF-8.
const std::string Fffd = "\xEF\xBF\xBD";

std::string Repeat(const std::string& text, std::size_t count)
{
    std::string repeated;
    for (std::size_t i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

TEST(PlanLineReaderTest, SplitsLinesAtLfCrLfAndCr)
{
    // A terminator ends a line rather than separating two, so "a\n\n" gives "a" and one empty
    // line, not two. "\r\r\n\n" reads as CR, CR LF, LF: three empty lines.
    const struct
    {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\rc\n", {"a", "b", "c"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"\r\r\n\n", {"", "", ""}},
        {"a\r", {"a"}},
        {"x\ty \t\r\n", {"x\ty \t"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadBytes(c.bytes), c.lines) << c.bytes;
}

TEST(PlanLineReaderTest, DecodesByByteOrderMark)
{
    // The literals are split because a hex escape takes in every hex digit that follows, such as
    // the 'a'. The s suffix keeps embedded NUL bytes, which would otherwise end the string. The
    // UTF-16 mark FF FE also begins the UTF-32 mark FF FE 00 00, so the longer one has to win.
    const struct
    {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "a\n\xC3\xA9",
         {"a", "\xC3\xA9"}},
        {"\xEF\xBB\xBF", {}},
        {"\xFF\xFE"
         "a\0\n\0\xE9\0"s,
         {"a", "\xC3\xA9"}},
        {"\xFE\xFF\0a\0\r\0\n\x20\xAC"s, {"a", "\xE2\x82\xAC"}},
        {"\xFF\xFE\x3D\xD8\x00\xDE"s, {"\xF0\x9F\x98\x80"}}, // a surrogate pair
        {"\xFF\xFE\0\0"
         "a\0\0\0\n\0\0\0\x00\xF6\x01\0"s,
         {"a", "\xF0\x9F\x98\x80"}},
        {"\0\0\xFE\xFF\0\0\0a"s, {"a"}},
        {"\xFF\xFE", {}},
        {"a\0b"s, {"a\0b"s}}, // no mark: UTF-8, NUL kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadBytes(c.bytes), c.lines);
}

TEST(PlanLineReaderTest, ReplacesInvalidInputWithReplacementCharacters)
{
    const struct
    {
        std::string bytes;
        std::string line;
    } cases[] = {
        {"a\xFF"
         "b",
         "a" + Fffd + "b"},
        {"\xC0\xAF", Fffd + Fffd}, // overlong
        {"\xE2\x82", Fffd},        // truncated at the end: one for the whole prefix
        {"\xF0\x9F\x98"
         "x",
         Fffd + "x"},
        {"\xED\xA0\x80", Fffd + Fffd + Fffd},            // an encoded surrogate
        {"\xF4\x90\x80\x80", Fffd + Fffd + Fffd + Fffd}, // beyond U+10FFFF
        {"\xFF\xFE\x00\xD8"
         "a\0"s,
         Fffd + "a"},                // lone high surrogate
        {"\xFF\xFE\x00\xDC"s, Fffd}, // lone low surrogate
        {"\xFF\xFE"
         "a\0b"s,
         "a" + Fffd},                      // odd byte at the end
        {"\xFF\xFE\0\0\0\0\x11\0"s, Fffd}, // UTF-32 beyond U+10FFFF
        {"\xFF\xFE\0\0"
         "a\0\0\0b"s,
         "a" + Fffd},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadBytes(c.bytes), Lines{c.line});
}

TEST(PlanLineReaderTest, JoinsWhatStraddlesReadChunks)
{
    // Reads go in chunks of 1 MiB: put a CR LF, a 4-byte sequence and a surrogate pair across
    // the first boundary.
    constexpr std::size_t Chunk = 1 << 20;
    // After Chunk - 1 letters the CR is the last byte of the first chunk and the LF the first of
    // the second. Chunk - 2 letters split the emoji two and two. In UTF-16 the mark takes 2 bytes
    // and the letters Chunk - 4, so the high surrogate fills the last two bytes and the low one
    // starts the next chunk.
    const test::TempDir dir;
    const std::string emoji = "\xF0\x9F\x98\x80";
    const struct
    {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {std::string(Chunk - 1, 'a') + "\r\nb", {std::string(Chunk - 1, 'a'), "b"}},
        {std::string(Chunk - 2, 'a') + emoji, {std::string(Chunk - 2, 'a') + emoji}},
        {"\xFF\xFE" + Repeat("a\0"s, Chunk / 2 - 2) + "\x3D\xD8\x00\xDE"s,
         {std::string(Chunk / 2 - 2, 'a') + emoji}},
        {std::string(3 * Chunk, 'x') + "\ny", {std::string(3 * Chunk, 'x'), "y"}},
    };
    for (const auto& c : cases) {
        const auto path = dir.WriteFile("plan.txt", c.bytes);
        PlanLineReader reader = PlanLineReader::Open(path.string());
        const Lines lines = ReadAll(reader);
        // Compared inside EXPECT_TRUE with a short summary, since EXPECT_EQ would print lines of a
        // mebibyte or more.
        EXPECT_TRUE(lines == c.lines) << "case " << &c - cases << ": got " << lines.size()
                                      << " lines, the first of " << lines.at(0).size() << " bytes";
    }
}

TEST(PlanLineReaderTest, ReportsFilesThatCannotBeRead)
{
    const test::TempDir dir;
    const std::string missing = (dir.Path() / "missing.txt").string();
    try {
        PlanLineReader::Open(missing);
        ADD_FAILURE() << "opened a missing file";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.ErrorKind(), FileSystemError::Kind::IoError);
        EXPECT_EQ(error.what(), "Could not open '" + missing + "': No such file or directory.");
    }

    // A directory: refused when opened (Windows) or at the first read (Linux).
    EXPECT_THROW(
        {
            PlanLineReader reader = PlanLineReader::Open(dir.PathString());
            std::string_view line;
            reader.Next(line);
        },
        FileSystemError);
}

} // namespace
} // namespace harkel::core
