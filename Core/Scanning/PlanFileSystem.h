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
// Files are kept as 16-byte records in line order, their names back to back, and runs of records
// that belong to one directory, all in large blocks. A directory holds a chain of its runs (one
// run when the plan groups its lines), only its own name and a link to its parent, and is found
// by a hash of its whole key checked name by name up that chain: a path of n levels costs n
// names, not n paths, and a line in another directory than the line before costs one probe. A
// plan nesting deeper than MaxDepth directories is refused. ListInto hands a directory's files
// straight to the scan's sink, and List builds its ListedFiles when asked. Keeping ready-made
// ListedFiles instead would cost 64 bytes per file plus a heap block per long name for the whole
// life of the plan, and every byte first touched costs parse time.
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

    static constexpr std::uint32_t NoRun = 0xFFFFFFFF;

    // Consecutive files of one directory, by line-order index, whose names lie back to back; a
    // directory's runs are chained in line order.
    struct FileRun
    {
        std::uint32_t First;
        std::uint32_t Count;
        std::uint32_t Next; // the directory's next run, or NoRun
        const char* Names;  // in a name block
    };

    // What a lookup reads comes first, in one cache line.
    struct alignas(64) PlanDirectory
    {
        std::string FoldedName;                // upper-cased: what lookups compare
        const PlanDirectory* Parent = nullptr; // null for the root
        std::uint32_t FirstRun = NoRun;        // one run when the plan groups its lines
        std::uint32_t LastRun = NoRun;
        std::string Name;                           // as first written; empty for the root
        std::vector<PlanDirectory*> Subdirectories; // by name ignoring case once parsed
    };

    // Every directory but the root by the hash of its folded key: an open-addressing table of
    // hashes and directories, so a lookup costs one probe and a check of the names up the
    // parent chain, and a directory costs its own names and a slot, however deep it lies.
    class DirectoryTable
    {
    public:
        // The hash of a directory one name below the directory with parentHash.
        static std::uint64_t ChildHash(std::uint64_t parentHash, std::string_view foldedName);

        void Insert(std::uint64_t hash, PlanDirectory* directory);
        // Each directory stored under that hash, until visit returns true; returns that one.
        template <typename Visit> PlanDirectory* Find(std::uint64_t hash, Visit visit) const
        {
            if (m_slots.empty())
                return nullptr;
            for (std::size_t slot = hash & m_mask; m_slots[slot].Directory;
                 slot = (slot + 1) & m_mask) {
                if (m_slots[slot].Hash == hash && visit(*m_slots[slot].Directory))
                    return m_slots[slot].Directory;
            }
            return nullptr;
        }

    private:
        struct Slot
        {
            std::uint64_t Hash = 0;
            PlanDirectory* Directory = nullptr; // null: empty
        };
        void Grow();

        std::vector<Slot> m_slots; // a power of two, at most half full
        std::size_t m_mask = 0;
        std::size_t m_count = 0;
    };

    // A directory key folded and cut into names, with the hash of each prefix, to look it up.
    struct FoldedKey
    {
        std::string Folded;
        std::vector<std::string_view> Names; // in Folded
        std::vector<std::uint64_t> Hashes;   // Hashes[i]: the key of Names[0..i]

        // False when a name is empty ("//" inside).
        bool Assign(std::string_view key);
    };

    // The directory of the first depth names of a folded key; null when there is none.
    const PlanDirectory* Find(const FoldedKey& key, std::size_t depth) const;

    class Parser;

    static constexpr std::size_t FilesPerBlock = LargeBlock::Granularity / sizeof(PlanFile);
    static constexpr std::size_t RunsPerBlock = LargeBlock::Granularity / sizeof(FileRun);

    PlanFileSystem() = default;

    PlanFile* FileSlot(std::uint32_t index) const
    {
        return std::launder(
                   reinterpret_cast<PlanFile*>(m_fileBlocks[index / FilesPerBlock].Data())) +
               index % FilesPerBlock;
    }
    FileRun* RunSlot(std::uint32_t index) const
    {
        return std::launder(reinterpret_cast<FileRun*>(m_runBlocks[index / RunsPerBlock].Data())) +
               index % RunsPerBlock;
    }

    std::deque<PlanDirectory> m_directories; // the root first; elements never move
    DirectoryTable m_table;
    std::vector<LargeBlock> m_fileBlocks; // FilesPerBlock records each; blocks never move
    std::vector<LargeBlock> m_runBlocks;  // RunsPerBlock runs each
    std::vector<LargeBlock> m_nameBlocks;
    std::string m_root;
    std::int64_t m_totalBytes = 0;
};

} // namespace harkel::core
