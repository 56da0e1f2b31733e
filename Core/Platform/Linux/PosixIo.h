#pragma once

#include <cstddef>

namespace harkel::core {

// Linux only: small helpers over file descriptors, for writes that must reach the disk whole.
class PosixIo
{
public:
    // Writes every byte, retrying short writes and interruptions. Async-signal-safe.
    static bool WriteAll(int fd, const char* data, std::size_t size) noexcept;

    // Flushes a folder's entries (a rename or a new file in it) to disk.
    static bool SyncFolder(const char* folder) noexcept;
};

} // namespace harkel::core
