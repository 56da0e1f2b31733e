/*
 * Carves records and names from opposite ends of a block until the gap between them is too small,
 * then moves the cursor to a fresh block; the old one stays with the arena.
 */
#include "Core/Model/TreeArena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace harkel::core {

std::span<std::byte> TreeArena::TakeBlock(std::size_t minimum)
{
    std::lock_guard lock(m_mutex);
    const LargeBlock& block = m_blocks.emplace_back(minimum);
    return {block.Data(), block.Size()};
}

std::byte* TreeArena::Cursor::Renew(std::size_t minimum, std::size_t keep, std::size_t align)
{
    // Worked out before m_low moves. The old block still belongs to the arena, so its bytes can be
    // copied after the switch.
    const std::byte* const kept = m_low ? AlignUp(m_low, align) : nullptr;
    const std::span<std::byte> block =
        m_arena->TakeBlock(std::max(minimum + keep + align, LargeBlock::Granularity));
    if (keep > 0)
        std::memcpy(block.data(), kept, keep); // blocks are aligned far beyond any align asked
    m_low = block.data();
    m_high = block.data() + block.size();
    return m_low;
}

void* TreeArena::Cursor::Allocate(std::size_t bytes, std::size_t align)
{
    // Room counts from the aligned bottom, so the padding is already deducted.
    if (Room(align) < bytes)
        Renew(bytes, 0, align);
    std::byte* const at = Bottom(align);
    m_low = at + bytes;
    return at;
}

char* TreeArena::Cursor::AllocateBytes(std::size_t bytes)
{
    if (!m_low || static_cast<std::size_t>(m_high - m_low) < bytes)
        Renew(bytes, 0);
    m_high -= bytes;
    return reinterpret_cast<char*>(m_high);
}

} // namespace harkel::core
