#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define HARKEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HARKEL_ADDRESS_SANITIZER 1
#endif
#endif

namespace harkel::core {

// A block of memory for a bulk store that is filled front to back and lives long: a multiple of
// Granularity, aligned to it, and marked for huge pages where the system offers them, so that
// filling it costs a page fault per 2 MiB instead of one per 4 KiB. First touches of fresh memory
// cost tens of microseconds each on some virtual machines, where they dominate bulk loading.
//
// The contents start out unspecified. Move-only; one thread at a time.
class LargeBlock
{
public:
    // 2 MiB; under AddressSanitizer 32 KiB, as it maps each block this large on its own and
    // clears its shadow, a millisecond or more per block in sanitised tests and fuzzing.
#ifdef HARKEL_ADDRESS_SANITIZER
    static constexpr std::size_t Granularity = std::size_t{32} << 10;
#else
    static constexpr std::size_t Granularity = std::size_t{2} << 20;
#endif

    explicit LargeBlock(std::size_t minimumSize = Granularity);
    ~LargeBlock();
    LargeBlock(LargeBlock&& other) noexcept;
    LargeBlock& operator=(LargeBlock&& other) noexcept;
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    std::byte* Data() const
    {
        return m_data;
    }
    std::size_t Size() const
    {
        return m_size;
    }

private:
    std::byte* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace harkel::core
