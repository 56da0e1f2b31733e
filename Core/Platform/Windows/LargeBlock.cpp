#include "Core/Platform/LargeBlock.h"

#include <new>
#include <windows.h>

namespace harkel::core {

// Committed pages of its own, aligned to the system's allocation granularity (64 KiB); large
// pages need a privilege that a desktop program does not hold, so none are asked for.
std::byte* LargeBlock::Map(std::size_t size)
{
    void* const data = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!data)
        throw std::bad_alloc();
    return static_cast<std::byte*>(data);
}

void LargeBlock::Unmap(std::byte* data, std::size_t) noexcept
{
    ::VirtualFree(data, 0, MEM_RELEASE);
}

} // namespace harkel::core
