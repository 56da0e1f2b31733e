#include "Core/Model/TreeArena.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace harkel::core {
namespace {

// Whether the page at `at` belongs to the process's address space.
bool IsMapped(std::byte* at)
{
#ifdef _WIN32
    MEMORY_BASIC_INFORMATION info{};
    return ::VirtualQuery(at, &info, sizeof info) != 0 && info.State != MEM_FREE;
#else
    unsigned char resident = 0;
    return ::mincore(at, 1, &resident) == 0;
#endif
}

// A tree's blocks are the system's own pages: freed with the tree, they leave the process, so a
// rescan that replaces a tree does not leave the old one's memory behind in the heap.
TEST(TreeArenaTest, BlocksHoldWhatWasAskedAndLeaveTheProcessWithTheArena)
{
    constexpr std::size_t G = LargeBlock::Granularity;
    struct Case
    {
        std::size_t minimum;
        std::size_t size;
    };
    const Case cases[] = {{0, G}, {1, G}, {G, G}, {G + 1, 2 * G}, {3 * G + 5, 4 * G}};

    auto arena = std::make_unique<TreeArena>();
    std::vector<std::byte*> pages;
    for (const Case& c : cases) {
        const std::span<std::byte> block = arena->TakeBlock(c.minimum);
        EXPECT_EQ(block.size(), c.size) << "minimum " << c.minimum;
#ifdef __linux__
        // Where huge pages may back it.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % G, 0u);
#endif
        block.front() = std::byte{1};
        block.back() = std::byte{2};
        EXPECT_TRUE(IsMapped(block.data()));
        pages.push_back(block.data());
        pages.push_back(block.data() + block.size() - 4096);
    }

    arena.reset();
    for (std::byte* page : pages)
        EXPECT_FALSE(IsMapped(page)) << static_cast<const void*>(page);
}

} // namespace
} // namespace harkel::core
