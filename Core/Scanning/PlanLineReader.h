#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace harkel::core {

// Reads a text file as lines of UTF-8, streaming, for plan files.
//
// The text is UTF-8 unless a byte-order mark selects UTF-16 (FE FF, FF FE) or UTF-32
// (00 00 FE FF, FF FE 00 00); a UTF-8 mark is skipped too. Invalid input decodes as U+FFFD, one
// per maximal invalid subsequence, so every line is valid UTF-8. A line ends at LF, CR LF or CR;
// the terminator after the last line is optional and gives no extra empty line.
//
// Open and Next throw FileSystemError when the file cannot be opened or read.
//
// One thread at a time. The reader keeps one read chunk and the current line, never the whole
// file; the file is closed once its end is reached or when the reader is destroyed.
class PlanLineReader
{
public:
    static PlanLineReader Open(const std::string& path);
    // A file opened by the caller (checked first, say), read from where it stands; the reader
    // takes it over. path only names it in errors.
    static PlanLineReader FromFile(std::FILE* file, std::string path);
    static PlanLineReader FromBytes(std::string bytes); // the text in memory, still encoded

    PlanLineReader(PlanLineReader&&) noexcept;
    PlanLineReader& operator=(PlanLineReader&&) noexcept;
    ~PlanLineReader();

    // The next line without its terminator, valid until the next call; false at the end.
    bool Next(std::string_view& line);

private:
    enum class Encoding
    {
        Utf8,
        Utf16Le,
        Utf16Be,
        Utf32Le,
        Utf32Be,
    };

    struct FileCloser
    {
        void operator()(std::FILE* file) const;
    };

    PlanLineReader() = default;

    bool ReadMore(); // decodes more input onto m_text; false at the end of the input
    void DetectEncoding();
    void Decode(bool final);
    void Consume(std::size_t count); // drops decoded bytes from the front of m_raw

    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::string m_path;
    std::string m_raw; // input bytes not decoded yet: the first m_rawSize
    std::size_t m_rawSize = 0;
    std::string m_text; // decoded text; lines are cut from m_position on
    std::size_t m_position = 0;
    Encoding m_encoding = Encoding::Utf8;
    bool m_detected = false;
    bool m_inputEnded = false;
};

} // namespace harkel::core
