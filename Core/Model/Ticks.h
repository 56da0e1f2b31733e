#pragma once

#include <cstdint>

namespace harkel::core {

// Timestamps in Core: signed 100 ns ticks since 1970-01-01T00:00:00Z. Compact and exact; the UI
// turns them into QDateTime for display.
using Ticks = std::int64_t;

inline constexpr Ticks TicksPerSecond = 10'000'000;

// 1601-01-01T00:00:00Z, the time given to an entry whose own time cannot be read.
inline constexpr Ticks Year1601Ticks = -11'644'473'600LL * TicksPerSecond;

} // namespace harkel::core
