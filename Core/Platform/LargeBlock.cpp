#include "Core/Platform/LargeBlock.h"

#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace harkel::core {

LargeBlock::LargeBlock(std::size_t minimumSize)
    : m_size((minimumSize + Granularity - 1) / Granularity * Granularity)
{
    if (m_size == 0)
        m_size = Granularity;
    m_data = static_cast<std::byte*>(::operator new (m_size, std::align_val_t{Granularity}));
#if defined(__linux__)
    // Only a hint: without huge pages the block works the same, page by page.
    ::madvise(m_data, m_size, MADV_HUGEPAGE);
#endif
}

LargeBlock::~LargeBlock()
{
    if (m_data)
        ::operator delete (m_data, std::align_val_t{Granularity});
}

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept
{
    if (this != &other) {
        if (m_data)
            ::operator delete (m_data, std::align_val_t{Granularity});
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

} // namespace harkel::core
