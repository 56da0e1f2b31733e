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
    // open fails at once), nor a device take the record; and a link at the name is never
    // followed, so that the record cannot be sent into another file (nor create one where a
    // dangling link points).
    static int OpenForAppend(const char* path) noexcept;
    // Writes every byte, retrying short writes and interruptions.
    static bool WriteAll(int fd, const char* data, std::size_t size) noexcept;
    static bool Close(int fd) noexcept;
    // Makes the folder and its missing parents; existing ones are left as they are. A path of
    // PATH_MAX bytes or more (on Windows MAX_PATH characters) makes nothing.
    static void MakeFolders(const char* path) noexcept;

    // Both texts to standard error. When it is a pipe whose reader is gone the writes fail
    // quietly instead of ending the process by SIGPIPE. Not async-signal-safe.
    static void WriteToStandardErrorQuietly(std::string_view first,
                                            std::string_view second) noexcept;
};

} // namespace harkel::core
