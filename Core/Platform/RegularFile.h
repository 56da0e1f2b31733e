#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace harkel::core {

// Reads a file that comes from outside the program (the settings file, a theme, a plan) only
// when it is a regular file of bounded size, so that a FIFO, a device, a link to /dev/zero or a
// huge file can neither hang the caller nor exhaust its memory.
//
// The file is opened once, without waiting (opening a FIFO never waits for a writer), and checked
// after the open, so what is read is what was checked, whatever is renamed into its place
// meanwhile. Paths are the system's bytes. Stateless; any thread. Blocks for the reads
// themselves.
class RegularFile
{
public:
    enum class Refusal
    {
        None,
        SystemError, // the open or the check failed
        NotRegular,
        TooLarge,
    };

    struct Opened
    {
        std::FILE* File = nullptr; // open for binary reading, not inherited; the caller closes it
        Refusal Refused = Refusal::None;
        int SystemError = 0;   // errno, for Refusal::SystemError
        std::int64_t Size = 0; // as the check saw it
    };

    // The file at the path, opened when it is a regular file of at most maxBytes (a link to one
    // is followed), for a reader that streams it (a plan of gigabytes). The limit holds for the
    // size the check saw: a reader that must stay bounded while the file grows counts what it
    // reads, as Read does.
    static Opened Open(const std::string& path, std::int64_t maxBytes);

    // The whole file at the path when it is a regular file of at most maxBytes (a link to one is
    // followed); a file that grows past the limit while it is read is refused as well. On
    // failure error holds the reason: the system's ("No such file or directory", in the
    // locale's encoding), "Not a regular file", or "The file is larger than <n> MiB" (maxBytes
    // in whole MiB).
    static bool Read(const std::string& path, std::int64_t maxBytes, std::string& bytes,
                     std::string& error);

private:
    // The system's side, in Platform/<OS>/RegularFile.cpp: a descriptor open for reading, not
    // inherited, and blocking once checked.
    struct Descriptor
    {
        int Handle = -1;
        Refusal Refused = Refusal::None;
        int SystemError = 0;
        std::int64_t Size = 0;
    };
    static Descriptor OpenChecked(const std::string& path, std::int64_t maxBytes);
    // Bytes read (0 at the end), or -1 with errno set; an interruption is retried.
    static std::int64_t ReadSome(int handle, char* buffer, std::size_t size);
    // A stream over the descriptor, or null with errno set (the descriptor is then still open).
    static std::FILE* StreamOf(int handle);
    static void Close(int handle);
};

} // namespace harkel::core
