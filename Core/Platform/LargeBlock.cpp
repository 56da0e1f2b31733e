#include "Core/Platform/LargeBlock.h"

#include <limits>
#include <new>
#include <utility>

namespace harkel::core {

LargeBlock::LargeBlock(std::size_t minimumSize)
    : m_size((minimumSize + Granularity - 1) / Granularity * Granularity)
{
    // The rounding above wraps (to a size too small) for a size within a granule of the largest,
    // and the system's part may ask for a granule more: such a size is refused before mapping.
    if (minimumSize > std::numeric_limits<std::size_t>::max() - 2 * Granularity)
        throw std::bad_alloc();
    if (m_size == 0)
        m_size = Granularity;
    m_data = Map(m_size);
}

LargeBlock::~LargeBlock()
{
    if (m_data)
        Unmap(m_data, m_size);
}

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept
{
    if (this != &other) {
        if (m_data)
            Unmap(m_data, m_size);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

} // namespace harkel::core
