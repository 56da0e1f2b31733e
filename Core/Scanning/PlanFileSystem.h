#pragma once

#include "Core/Model/Ticks.h"
#include "Core/Platform/LargeBlock.h"
#include "Core/Scanning/IFileSystem.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace harkel::core {

class PlanLineReader;

// A plan file that breaks the format; the message names the offending line.
class PlanFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A synthetic file system read from a plan file: one "size<TAB>path" line per file, absolute
// paths under "/", blank lines and lines starting with "#" skipped. Directories are implied by
// the paths and matched ignoring case (the first spelling wins); see PlanText for the text rules.
// Every file gets a made-up but repeatable modification time (SynthesizeTimestamp).
//
// Text is UTF-8 throughout: names and paths are kept as the plan spells them.
//
// Unchanging once parsed: List is called from every scan worker at once without locks.
//
// Memory: tuned for millions of files, and linear in the plan's size however deep it nests.
// Files are kept as 16-byte records in line order, their names back to back, both in large
// blocks; each directory holds the runs of records that belong to it and only its own name, and
// is found through its parent, so a path of n levels costs n names, not n paths. A plan nesting
// deeper than MaxDepth directories is refused. ListInto hands a directory's files straight to
// the scan's sink, and List builds its ListedFiles when asked. Keeping ready-made ListedFiles
// instead would cost 64 bytes per file plus a heap block per long name for the whole life of the
// plan, and every byte first touched costs parse time.
class PlanFileSystem final : public IFileSystem
{
public:
    // Yields the next line (valid until the next call) or returns false at the end.
    using LineSource = std::function<bool(std::string_view& line)>;

    // Parse throws PlanFormatError at the first bad line; errors of the line source pass through.
    static std::shared_ptr<const PlanFileSystem> Parse(const LineSource& nextLine);
    static std::shared_ptr<const PlanFileSystem> Parse(PlanLineReader& lines);
    static std::shared_ptr<const PlanFileSystem> Parse(std::span<const std::string> lines);

    // Opens, reads and parses a plan file (see PlanLineReader for the encodings it reads).
    // Throws FileSystemError when the file cannot be read, PlanFormatError when it is malformed.
    static std::shared_ptr<const PlanFileSystem> ParseFile(const std::string& path);

    // The listing of a directory of the plan, ignoring case; an unknown path lists empty.
    DirectoryListing List(const std::string& absolutePath) const override;
    void ListInto(const std::string& absolutePath, const std::optional<ExpectedDirectory>& expected,
                  ListingSink& sink) const override;

    // The most directories a path may lie below the root.
    static constexpr std::size_t MaxDepth = 4096;

    const std::string& Root() const { return m_root; }
    std::int64_t TotalBytes() const { return m_totalBytes; }

    // "/" is the one directory separator, so separators need no normalising.
    static std::string_view NormalizeSeparators(std::string_view path) { return path; }
    // The path without its trailing "/"s: a directory's key; the root's key is empty.
    static std::string_view NormalizeKey(std::string_view path);
    // A fixed time for a path: 2026-08-01T00:00Z minus (FNV-1a of its UTF-16 code units) modulo
    // 2,628,000 minutes, so between 2021-08-02T00:01Z and 2026-08-01T00:00Z.
    static Ticks SynthesizeTimestamp(std::string_view path);

private:
    // A file line, in line order.
    struct PlanFile
    {
        std::int64_t Size;
        std::uint32_t Minutes; // before the latest synthetic timestamp
        std::uint32_t NameLength;
    };

    // Consecutive files of one directory, by line-order index, whose names lie back to back.
    struct FileRun
    {
        std::uint32_t First;
        std::uint32_t Count;
        const char* Names; // in a name block
    };

    struct PlanDirectory
    {
        std::vector<FileRun> Files;                 // one run when the plan groups its lines
        std::vector<PlanDirectory*> Subdirectories; // by name ignoring case once parsed
        std::string Name;                           // as first written; empty for the root
        std::string FoldedName;                     // upper-cased: the lookup key
    };

    // A directory's entry in the lookup table: its parent and its folded name.
    struct ChildKey
    {
        const PlanDirectory* Parent;
        std::string_view FoldedName; // the child's own FoldedName, or a name looked for

        bool operator==(const ChildKey&) const = default;
    };

    struct ChildKeyHash
    {
        std::size_t operator()(const ChildKey& key) const
        {
            return std::hash<std::string_view>{}(key.FoldedName) ^
                   (std::hash<const void*>{}(key.Parent) * 0x9E3779B97F4A7C15u);
        }
    };

    using DirectoryTable = std::unordered_map<ChildKey, PlanDirectory*, ChildKeyHash>;

    class Parser;

    static constexpr std::size_t FilesPerBlock = LargeBlock::Granularity / sizeof(PlanFile);

    PlanFileSystem() = default;

    PlanFile* FileSlot(std::uint32_t index) const
    {
        return std::launder(
                   reinterpret_cast<PlanFile*>(m_fileBlocks[index / FilesPerBlock].Data())) +
               index % FilesPerBlock;
    }

    // The subdirectory of parent whose folded name is given, or null.
    const PlanDirectory* FindChild(const PlanDirectory* parent, std::string_view folded) const;

    std::deque<PlanDirectory> m_directories; // the root first; elements never move
    DirectoryTable m_children;
    std::vector<LargeBlock> m_fileBlocks; // FilesPerBlock records each; blocks never move
    std::vector<LargeBlock> m_nameBlocks;
    std::string m_root;
    std::int64_t m_totalBytes = 0;
};

} // namespace harkel::core
