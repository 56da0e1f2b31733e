#include "Core/Platform/LargeBlock.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace harkel::core {

std::byte* LargeBlock::Map(std::size_t size)
{
    // One granule more than asked, with the ends cut off, so that the block starts on a
    // Granularity boundary, where the kernel can back it with whole huge pages.
    const std::size_t span = size + Granularity;
    void* const mapped =
        ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    auto* const base = static_cast<std::byte*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(base);
    const std::size_t lead = (Granularity - address % Granularity) % Granularity;
    if (lead > 0)
        ::munmap(base, lead);
    if (span - lead > size)
        ::munmap(base + lead + size, span - lead - size);
    // Only a hint: without huge pages the block works the same, page by page.
    ::madvise(base + lead, size, MADV_HUGEPAGE);
    return base + lead;
}

void LargeBlock::Unmap(std::byte* data, std::size_t size) noexcept
{
    ::munmap(data, size);
}

} // namespace harkel::core
