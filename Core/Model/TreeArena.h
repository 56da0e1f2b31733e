#pragma once

#include "Core/Platform/LargeBlock.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace harkel::core {

// The memory of one size tree: directory nodes, their file records and long names, carved out of
// LargeBlocks (a page fault per 2 MiB where huge pages are offered) and freed all at once with
// the tree. Nothing is given back before that: removed files and moved arrays leave their bytes.
//
// Thread contract: TakeBlock is thread-safe. A Cursor belongs to one thread at a time; each scan
// worker holds its own, so listing costs no lock but one per block. The shared cursor serves the
// occasional writers (adding files outside a scan) under SharedMutex.
class TreeArena
{
public:
    // A bump allocator over blocks of the arena: records from the bottom of its block, names from
    // the top, so one listing's records can grow in place while its names are stored.
    class Cursor
    {
    public:
        explicit Cursor(TreeArena& arena) : m_arena(&arena) {}

        // Bytes at the bottom, aligned to 8 (or to align, at most 64).
        void* Allocate(std::size_t bytes, std::size_t align = 8);
        // Bytes at the top, unaligned.
        char* AllocateBytes(std::size_t bytes);

        // An array at the bottom that may still grow: the first free aligned slot, and room for
        // how many more bytes before it meets the names at the top.
        std::byte* Bottom(std::size_t align = 8)
        {
            if (!m_low)
                Renew(0, 0, align);
            return AlignUp(m_low, align);
        }
        std::size_t Room(std::size_t align = 8)
        {
            std::byte* const bottom = Bottom(align);
            return bottom <= m_high ? static_cast<std::size_t>(m_high - bottom) : 0;
        }
        // Moves the bottom past bytes given out from Bottom().
        void Commit(std::byte* end) { m_low = end; }
        // Starts over on a fresh block of at least minimum bytes, copying the first keep bytes
        // at Bottom() there; returns where they now start.
        std::byte* Renew(std::size_t minimum, std::size_t keep, std::size_t align = 8);

        // A table the cursor's user keeps from batch to batch to index names in; kept here, not
        // thread_local, since MinGW frees a thread_local's storage before its destructor runs.
        std::vector<std::uint32_t>& IndexSlots() { return m_indexSlots; }

    private:
        static std::byte* AlignUp(std::byte* at, std::size_t align)
        {
            const auto address = reinterpret_cast<std::uintptr_t>(at);
            return at + ((align - address % align) % align);
        }

        TreeArena* m_arena;
        std::byte* m_low = nullptr;
        std::byte* m_high = nullptr;
        std::vector<std::uint32_t> m_indexSlots;
    };

    TreeArena() : m_shared(*this) {}
    TreeArena(const TreeArena&) = delete;
    TreeArena& operator=(const TreeArena&) = delete;

    // A new block of at least minimum bytes, owned by the arena.
    std::span<std::byte> TakeBlock(std::size_t minimum);

    // For writers outside a scan; hold SharedMutex while using it.
    std::mutex SharedMutex;
    Cursor& Shared() { return m_shared; }

private:
    std::mutex m_mutex; // guards m_blocks
    std::vector<LargeBlock> m_blocks;
    Cursor m_shared;
};

} // namespace harkel::core
