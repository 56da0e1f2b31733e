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
// Granularity, and on Linux aligned to it and marked for huge pages where the system offers them,
// so that filling it costs a page fault per 2 MiB instead of one per 4 KiB. First touches of
// fresh memory cost tens of microseconds each on some virtual machines, where they dominate bulk
// loading. Elsewhere it is aligned to at least 64 KiB.
//
// The block is mapped from the system on its own, not taken from the C library's heap, and goes
// back to the system when it is destroyed: a freed size tree leaves nothing behind, and the
// heap's thresholds are left alone (a freed block of the heap's own would raise its mmap
// threshold, so that later blocks land in heap arenas that never shrink).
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
    // The system's part, per operating system: size is a multiple of Granularity.
    static std::byte* Map(std::size_t size);
    static void Unmap(std::byte* data, std::size_t size) noexcept;

    std::byte* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace harkel::core
