#pragma once

#include <cstddef>
#include <string_view>

namespace harkel::core {

// Appending records to a log file and copying them to standard error, for the crash log: every
// call but WriteToStandardErrorQuietly is async-signal-safe, so a fatal-signal handler may use
// them; none allocates or throws.
//
// Stateless; any thread. Two appends of short records through O_APPEND do not interleave.
class AppendOnlyFile
{
public:
    static constexpr int StandardError = 2;

    // Opens the file for appending, creating it, and returns its descriptor, or -1. Only a
    // regular file is taken: a FIFO in its place must not hold up a crash (without a reader the
    // open fails at once), nor a device take the record.
    static int OpenForAppend(const char* path) noexcept;
    // Writes every byte, retrying short writes and interruptions.
    static bool WriteAll(int fd, const char* data, std::size_t size) noexcept;
    static bool Close(int fd) noexcept;
    // Makes the folder (not its parents); an existing one is left as it is.
    static void MakeFolder(const char* path) noexcept;

    // Both texts to standard error. When it is a pipe whose reader is gone the writes fail
    // quietly instead of ending the process by SIGPIPE. Not async-signal-safe.
    static void WriteToStandardErrorQuietly(std::string_view first,
                                            std::string_view second) noexcept;
};

} // namespace harkel::core
