#include "Core/Scanning/PlanFileSystem.h"

#include "Core/Scanning/PlanLineReader.h"
#include "Core/Scanning/PlanText.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace harkel::core {
namespace {

constexpr Ticks LatestTimestamp = 1'785'542'400LL * TicksPerSecond; // 2026-08-01T00:00:00Z
constexpr Ticks TicksPerMinute = 60 * TicksPerSecond;
constexpr std::uint32_t TimestampSpanMinutes = 2'628'000; // 1825 days

// A whole number as the C++ locales write integers: ASCII sign and digits, no grouping, with
// white space around. Negative values are refused ("-0" is zero).
bool TryParseSize(std::string_view text, std::int64_t& size)
{
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t digits = i;
    std::uint64_t value = 0;
    constexpr auto Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (value > (Max - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    if (i == digits)
        return false;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i != text.size() || (negative && value != 0))
        return false;
    size = static_cast<std::int64_t>(value);
    return true;
}

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

} // namespace

// Builds the directory table line by line.
class PlanFileSystem::Parser
{
public:
    explicit Parser(PlanFileSystem& plan) : m_plan(plan) {}

    void Line(std::string_view line)
    {
        ++m_lineNumber;
        if (line.empty() || line.front() == '#' || PlanText::IsWhiteSpaceOnly(line))
            return;

        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            Fail(": expected 'size<tab>path', got " + Quoted(line) + ".");
        const std::string_view sizeText = line.substr(0, tab);
        std::int64_t size = 0;
        if (!TryParseSize(sizeText, size))
            Fail(": unparseable size " + Quoted(sizeText) + ".");

        // Every absolute path here lies on the one root "/", so all file lines share it.
        const std::string_view path = NormalizeSeparators(PlanText::Trim(line.substr(tab + 1)));
        if (path.empty() || path.front() != '/' || path == "/")
            Fail(": " + Quoted(path) + " is not an absolute file path.");
        if (m_plan.m_root.empty())
            m_plan.m_root = "/";

        // Plans list the files of one directory together, so the last directory is cached by
        // its raw text and most lines skip the key work.
        const std::size_t slash = path.rfind('/');
        const std::string_view directoryText = path.substr(0, slash);
        if (!m_lastDirectory || directoryText != m_lastDirectoryText) {
            m_lastDirectory = &EnsureDirectoryChain(DirectoryKey(directoryText));
            m_lastDirectoryText.assign(directoryText);
        }
        auto& files = m_lastDirectory->Files;
        if (!files)
            files = std::make_shared<std::vector<ListedFile>>();
        files->push_back(ListedFile{std::string(path.substr(slash + 1)), size, std::nullopt,
                                    SynthesizeTimestamp(path)});

        // Totals past the largest value are outside the format; they stop there rather than wrap.
        if (__builtin_add_overflow(m_plan.m_totalBytes, size, &m_plan.m_totalBytes))
            m_plan.m_totalBytes = std::numeric_limits<std::int64_t>::max();
    }

    void Finish()
    {
        if (m_plan.m_root.empty())
            throw PlanFormatError("Plan contains no file lines.");
        for (auto& [key, directory] : m_plan.m_directories) {
            std::sort(directory.SubdirectoryNames.begin(), directory.SubdirectoryNames.end(),
                      [](const std::string& a, const std::string& b) {
                          return PlanText::CompareIgnoreCase(a, b) < 0;
                      });
        }
    }

private:
    [[noreturn]] void Fail(const std::string& detail) const
    {
        throw PlanFormatError("Plan line " + std::to_string(m_lineNumber) + detail);
    }

    // The key of the directory whose text (before a file name's "/") is given: runs of "/"
    // collapsed, trailing "/" dropped; empty for the root.
    std::string_view DirectoryKey(std::string_view text)
    {
        m_key.clear();
        for (const char c : text) {
            if (c != '/' || m_key.empty() || m_key.back() != '/')
                m_key += c;
        }
        return NormalizeKey(m_key);
    }

    // The directory of that key, made with every missing ancestor. A new directory is named in
    // its parent as written here; a directory that exists under any casing is used as it is, so
    // the first written form of a name wins.
    PlanDirectory& EnsureDirectoryChain(std::string_view key)
    {
        m_folded.clear();
        PlanText::AppendUpper(key, m_folded);
        // Upper-casing never makes or removes a "/", so the folded key's "/"s match the key's.
        std::string_view folded = m_folded;
        m_made.clear();
        PlanDirectory* anchor = nullptr; // the directory the new ones hang under
        for (;;) {
            if (const auto found = m_plan.m_directories.find(folded);
                found != m_plan.m_directories.end()) {
                anchor = &found->second;
                break;
            }
            PlanDirectory& made =
                m_plan.m_directories.emplace(std::string(folded), PlanDirectory{}).first->second;
            if (key.empty()) { // the root: named nowhere
                anchor = &made;
                break;
            }
            const std::size_t slash = key.rfind('/');
            m_made.emplace_back(&made, key.substr(slash + 1));
            key = key.substr(0, slash);
            folded = folded.substr(0, folded.rfind('/'));
        }
        PlanDirectory* const result = m_made.empty() ? anchor : m_made.front().first;
        for (auto made = m_made.rbegin(); made != m_made.rend(); ++made) {
            anchor->SubdirectoryNames.emplace_back(made->second);
            anchor = made->first;
        }
        return *result;
    }

    PlanFileSystem& m_plan;
    std::uint64_t m_lineNumber = 0;
    PlanDirectory* m_lastDirectory = nullptr; // the table's nodes never move
    std::string m_lastDirectoryText;
    // Scratch space reused from line to line.
    std::string m_key;
    std::string m_folded;
    std::vector<std::pair<PlanDirectory*, std::string_view>> m_made; // deepest first
};

std::shared_ptr<const PlanFileSystem> PlanFileSystem::Parse(const LineSource& nextLine)
{
    std::shared_ptr<PlanFileSystem> plan(new PlanFileSystem());
    Parser parser(*plan);
    std::string_view line;
    while (nextLine(line))
        parser.Line(line);
    parser.Finish();
    return plan;
}

std::shared_ptr<const PlanFileSystem> PlanFileSystem::Parse(PlanLineReader& lines)
{
    return Parse([&lines](std::string_view& line) { return lines.Next(line); });
}

std::shared_ptr<const PlanFileSystem> PlanFileSystem::Parse(std::span<const std::string> lines)
{
    std::size_t next = 0;
    return Parse([&](std::string_view& line) {
        if (next == lines.size())
            return false;
        line = lines[next++];
        return true;
    });
}

std::shared_ptr<const PlanFileSystem> PlanFileSystem::ParseFile(const std::string& path)
{
    PlanLineReader lines = PlanLineReader::Open(path);
    return Parse(lines);
}

DirectoryListing PlanFileSystem::List(const std::string& absolutePath) const
{
    std::string folded;
    PlanText::AppendUpper(NormalizeKey(NormalizeSeparators(absolutePath)), folded);
    const auto found = m_directories.find(folded);
    if (found == m_directories.end())
        return DirectoryListing::Empty();

    const PlanDirectory& directory = found->second;
    std::vector<ListedDirectory> subdirectories;
    subdirectories.reserve(directory.SubdirectoryNames.size());
    for (const std::string& name : directory.SubdirectoryNames)
        subdirectories.push_back(ListedDirectory{name, false, std::nullopt});
    if (!directory.Files)
        return DirectoryListing(std::vector<ListedFile>(), std::move(subdirectories));
    return DirectoryListing(std::shared_ptr<const std::vector<ListedFile>>(directory.Files),
                            std::move(subdirectories));
}

std::string_view PlanFileSystem::NormalizeKey(std::string_view path)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

Ticks PlanFileSystem::SynthesizeTimestamp(std::string_view path)
{
    const std::uint32_t minutes = PlanText::Fnv1a16(path) % TimestampSpanMinutes;
    return LatestTimestamp - static_cast<Ticks>(minutes) * TicksPerMinute;
}

} // namespace harkel::core
