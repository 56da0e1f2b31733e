#pragma once

#include <cstddef>

namespace harkel::core {

// A block of memory for a bulk store that is filled front to back and lives long: a multiple of
// 2 MiB, aligned to 2 MiB, and marked for huge pages where the system offers them, so that filling
// it costs a page fault per 2 MiB instead of one per 4 KiB. First touches of fresh memory cost
// tens of microseconds each on some virtual machines, where they dominate bulk loading.
//
// The contents start out unspecified. Move-only; one thread at a time.
class LargeBlock
{
public:
    static constexpr std::size_t Granularity = std::size_t{2} << 20;

    explicit LargeBlock(std::size_t minimumSize = Granularity);
    ~LargeBlock();
    LargeBlock(LargeBlock&& other) noexcept;
    LargeBlock& operator=(LargeBlock&& other) noexcept;
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    std::byte* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    std::byte* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace harkel::core
