#include "Core/Scanning/PlanFileSystem.h"

#include "Core/Scanning/PlanLineReader.h"
#include "Core/Scanning/PlanText.h"

#include <algorithm>
#include <cstring>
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

std::uint32_t TimestampMinutes(std::uint32_t hash)
{
    return hash % TimestampSpanMinutes;
}

Ticks TimestampFromMinutes(std::uint32_t minutes)
{
    return LatestTimestamp - static_cast<Ticks>(minutes) * TicksPerMinute;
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

// Builds the directory table and the file records line by line.
class PlanFileSystem::Parser
{
public:
    explicit Parser(PlanFileSystem& plan)
        : m_plan(plan), m_rootDirectory(plan.m_directories.emplace_back())
    {}

    void Line(std::string_view line)
    {
        ++m_lineNumber;
        if (line.empty() || line.front() == '#')
            return;
        // Only a line starting with a control, space or non-ASCII character can be blank.
        const auto first = static_cast<unsigned char>(line.front());
        if ((first <= ' ' || first >= 0x80) && PlanText::IsWhiteSpaceOnly(line))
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
            m_plan.m_root.push_back('/');

        // Plans list the files of one directory together, so the last directory is cached by
        // its raw text, with the timestamp hash of that text: most lines skip the key work and
        // hash only their file name.
        std::size_t slash = m_lastDirectoryText.size();
        if (!m_lastDirectory || !IsFileOf(path, m_lastDirectoryText)) {
            slash = path.rfind('/');
            const std::string_view directoryText = path.substr(0, slash);
            m_lastDirectory = &EnsureDirectoryChain(DirectoryKey(directoryText));
            m_lastDirectoryText.assign(directoryText);
            m_lastDirectoryHash = PlanText::Fnv1a16(directoryText);
        }
        const std::uint32_t hash = PlanText::Fnv1a16(path.substr(slash), m_lastDirectoryHash);
        AddFile(*m_lastDirectory, path.substr(slash + 1), size, TimestampMinutes(hash));

        // Totals past the largest value are outside the format; they stop there rather than wrap.
        if (__builtin_add_overflow(m_plan.m_totalBytes, size, &m_plan.m_totalBytes))
            m_plan.m_totalBytes = std::numeric_limits<std::int64_t>::max();
    }

    void Finish()
    {
        if (m_plan.m_root.empty())
            throw PlanFormatError("Plan contains no file lines.");
        for (PlanDirectory& directory : m_plan.m_directories) {
            std::sort(directory.Subdirectories.begin(), directory.Subdirectories.end(),
                      [](const PlanDirectory* a, const PlanDirectory* b) {
                          return PlanText::CompareIgnoreCase(a->Name, b->Name) < 0;
                      });
        }
    }

private:
    [[noreturn]] void Fail(const std::string& detail) const
    {
        throw PlanFormatError("Plan line " + std::to_string(m_lineNumber) + detail);
    }

    void AddFile(PlanDirectory& directory, std::string_view name, std::int64_t size,
                 std::uint32_t minutes)
    {
        if (m_fileCount == std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("Plan has too many files."); // beyond any memory anyway
        const auto index = static_cast<std::uint32_t>(m_fileCount++);
        if (index % FilesPerBlock == 0)
            m_plan.m_fileBlocks.emplace_back();
        ::new (m_plan.FileSlot(index))
            PlanFile{size, minutes, static_cast<std::uint32_t>(name.size())};

        // A run goes on while the directory's files and their names follow each other.
        const char* const stored = StoreName(name);
        FileRun* const last =
            directory.LastRun == NoRun ? nullptr : m_plan.RunSlot(directory.LastRun);
        if (last && last->First + last->Count == index && stored == m_previousNameEnd) {
            ++last->Count;
        } else {
            const auto run = static_cast<std::uint32_t>(m_runCount++); // runs <= files
            if (run % RunsPerBlock == 0)
                m_plan.m_runBlocks.emplace_back();
            ::new (m_plan.RunSlot(run)) FileRun{index, 1, NoRun, stored};
            (last ? last->Next : directory.FirstRun) = run;
            directory.LastRun = run;
        }
        m_previousNameEnd = stored + name.size();
    }

    const char* StoreName(std::string_view name)
    {
        if (!m_nameNext || name.size() > m_nameSpace) {
            const LargeBlock& block = m_plan.m_nameBlocks.emplace_back(name.size());
            m_nameNext = reinterpret_cast<char*>(block.Data());
            m_nameSpace = block.Size();
        }
        char* const stored = m_nameNext;
        std::memcpy(stored, name.data(), name.size());
        m_nameNext += name.size();
        m_nameSpace -= name.size();
        return stored;
    }

    // Whether the path is directoryText, "/" and a name without "/".
    static bool IsFileOf(std::string_view path, std::string_view directoryText)
    {
        const std::size_t length = directoryText.size();
        return path.size() > length && path[length] == '/' &&
               path.compare(0, length, directoryText) == 0 &&
               path.find('/', length + 1) == std::string_view::npos;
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
    // the first written form of a name wins. Fails when the key nests deeper than MaxDepth.
    PlanDirectory& EnsureDirectoryChain(std::string_view key)
    {
        m_folded.Assign(key); // the key has no empty names: runs of "/" are collapsed
        const std::size_t depth = m_folded.Names.size();
        if (depth > MaxDepth)
            Fail(": the path lies more than " + std::to_string(MaxDepth) + " directories deep.");

        // The deepest directory of the key that exists; usually the whole key.
        std::size_t found = depth;
        const PlanDirectory* directory = nullptr;
        while (found > 0 && !(directory = m_plan.Find(m_folded, found)))
            --found;
        // The plan being built is the parser's to change.
        auto* parent = const_cast<PlanDirectory*>(directory ? directory : &m_rootDirectory);
        if (found == depth)
            return *parent;

        // The names as written, for the directories made below it.
        m_names.clear();
        for (std::size_t position = 0; position < key.size();) { // key[position] is a "/"
            const std::size_t end = std::min(key.find('/', position + 1), key.size());
            m_names.push_back(key.substr(position + 1, end - position - 1));
            position = end;
        }
        for (std::size_t level = found; level < depth; ++level) {
            PlanDirectory& made = m_plan.m_directories.emplace_back();
            made.Name.assign(m_names[level]);
            made.FoldedName.assign(m_folded.Names[level]);
            made.Parent = parent;
            m_plan.m_table.Insert(m_folded.Hashes[level], &made);
            parent->Subdirectories.push_back(&made);
            parent = &made;
        }
        return *parent;
    }

    PlanFileSystem& m_plan;
    std::uint64_t m_lineNumber = 0;
    std::size_t m_fileCount = 0;
    std::size_t m_runCount = 0;
    char* m_nameNext = nullptr; // free space in the last name block
    std::size_t m_nameSpace = 0;
    const char* m_previousNameEnd = nullptr;
    PlanDirectory* m_lastDirectory = nullptr; // the table's nodes never move
    std::string m_lastDirectoryText;
    std::uint32_t m_lastDirectoryHash = 0;
    PlanDirectory& m_rootDirectory;
    // Scratch space reused from line to line.
    std::string m_key;
    FoldedKey m_folded;
    std::vector<std::string_view> m_names;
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

std::uint64_t PlanFileSystem::DirectoryTable::ChildHash(std::uint64_t parentHash,
                                                        std::string_view foldedName)
{
    std::uint64_t hash =
        (parentHash ^ std::hash<std::string_view>{}(foldedName)) * 0x9E3779B97F4A7C15u;
    return hash ^ (hash >> 29);
}

void PlanFileSystem::DirectoryTable::Insert(std::uint64_t hash, PlanDirectory* directory)
{
    if ((m_count + 1) * 2 > m_slots.size())
        Grow();
    std::size_t slot = hash & m_mask;
    while (m_slots[slot].Directory)
        slot = (slot + 1) & m_mask;
    m_slots[slot] = {hash, directory};
    ++m_count;
}

void PlanFileSystem::DirectoryTable::Grow()
{
    std::vector<Slot> old =
        std::exchange(m_slots, std::vector<Slot>(std::max<std::size_t>(64, m_slots.size() * 2)));
    m_mask = m_slots.size() - 1;
    for (const Slot& entry : old) {
        if (!entry.Directory)
            continue;
        std::size_t slot = entry.Hash & m_mask;
        while (m_slots[slot].Directory)
            slot = (slot + 1) & m_mask;
        m_slots[slot] = entry;
    }
}

bool PlanFileSystem::FoldedKey::Assign(std::string_view key)
{
    Folded.clear();
    PlanText::AppendUpper(key, Folded);
    Names.clear();
    Hashes.clear();
    // Upper-casing never makes or removes a "/", so the folded key has the key's names.
    const std::string_view folded = Folded;
    std::uint64_t hash = 0;
    for (std::size_t position = 0; position < folded.size();) { // folded[position] is a "/"
        const std::size_t end = std::min(folded.find('/', position + 1), folded.size());
        const std::string_view name = folded.substr(position + 1, end - position - 1);
        if (name.empty())
            return false;
        hash = DirectoryTable::ChildHash(hash, name);
        Names.push_back(name);
        Hashes.push_back(hash);
        position = end;
    }
    return true;
}

const PlanFileSystem::PlanDirectory* PlanFileSystem::Find(const FoldedKey& key,
                                                          std::size_t depth) const
{
    if (depth == 0)
        return &m_directories.front();
    // Same hash: the names up the parent chain decide.
    return m_table.Find(key.Hashes[depth - 1], [&](const PlanDirectory& candidate) {
        const PlanDirectory* directory = &candidate;
        for (std::size_t level = depth; level-- > 0; directory = directory->Parent) {
            if (!directory->Parent || directory->FoldedName != key.Names[level])
                return false;
        }
        return directory == &m_directories.front();
    });
}

DirectoryListing PlanFileSystem::List(const std::string& absolutePath) const
{
    ListingBuilder builder;
    ListInto(absolutePath, std::nullopt, builder);
    return builder.Take();
}

void PlanFileSystem::ListInto(const std::string& absolutePath,
                              const std::optional<ExpectedDirectory>& expected,
                              ListingSink& sink) const
{
    (void)expected; // a plan never changes
    // A key has no empty names, so "//" inside finds nothing.
    const std::string_view key = NormalizeKey(NormalizeSeparators(absolutePath));
    if (!key.empty() && key.front() != '/')
        return;
    FoldedKey folded;
    if (!folded.Assign(key))
        return;
    const PlanDirectory* found = Find(folded, folded.Names.size());
    if (!found)
        return;

    const PlanDirectory& directory = *found;
    for (std::uint32_t next = directory.FirstRun; next != NoRun;) {
        const FileRun& run = *RunSlot(next);
        next = run.Next;
        const char* name = run.Names;
        for (std::uint32_t i = run.First; i != run.First + run.Count; ++i) {
            const PlanFile& file = *FileSlot(i);
            sink.AddFile(std::string_view(name, file.NameLength), file.Size, std::nullopt,
                         TimestampFromMinutes(file.Minutes));
            name += file.NameLength;
        }
    }
    for (const PlanDirectory* subdirectory : directory.Subdirectories)
        sink.AddDirectory(subdirectory->Name, false, std::nullopt, std::nullopt, false);
}

std::string_view PlanFileSystem::NormalizeKey(std::string_view path)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

Ticks PlanFileSystem::SynthesizeTimestamp(std::string_view path)
{
    return TimestampFromMinutes(TimestampMinutes(PlanText::Fnv1a16(path)));
}

} // namespace harkel::core
