/*
 * Opens or reads a file only after OpenChecked has accepted it, and turns each refusal into a code
 * or a text. Open hands the checked descriptor to a stream, while Read pulls the bytes into memory
 * itself and enforces the limit again as it goes. On each path that does not pass the descriptor
 * on to a stream, it is closed here.
 */
#include "Core/Platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace harkel::core {

RegularFile::Opened RegularFile::Open(const std::string& path, std::int64_t maxBytes)
{
    const Descriptor descriptor = OpenChecked(path, maxBytes);
    Opened opened{nullptr, descriptor.Refused, descriptor.SystemError, descriptor.Size};
    if (descriptor.Refused != Refusal::None)
        return opened;
    opened.File = StreamOf(descriptor.Handle);
    if (!opened.File) {
        opened.Refused = Refusal::SystemError;
        // Taken before Close, which may overwrite errno.
        opened.SystemError = errno;
        Close(descriptor.Handle);
    }
    return opened;
}

bool RegularFile::Read(const std::string& path, std::int64_t maxBytes, std::string& bytes,
                       std::string& error)
{
    const std::string tooLarge =
        "The file is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MiB";
    const Descriptor opened = OpenChecked(path, maxBytes);
    switch (opened.Refused) {
    case Refusal::None:
        break;
    case Refusal::SystemError:
        error = std::strerror(opened.SystemError);
        return false;
    case Refusal::NotRegular:
        error = "Not a regular file";
        return false;
    case Refusal::TooLarge:
        error = tooLarge;
        return false;
    }

    // One byte more than allowed tells a file that grew meanwhile.
    std::string read(static_cast<std::size_t>(opened.Size) + 1, '\0');
    std::size_t size = 0;
    const auto limit = static_cast<std::size_t>(maxBytes);
    bool ok = false;
    for (;;) {
        // A full buffer does not prove the end of the file; only a read that returns 0 does. With
        // a checked size of 10 the buffer holds 11, so an unchanged file leaves one byte of room
        // for that last read. If all 11 fill, it grows to 4118 or limit + 1, whichever is less.
        if (size == read.size()) {
            if (size > limit)
                break;
            read.resize(std::min(size * 2 + 4096, limit + 1));
        }
        const std::int64_t got = ReadSome(opened.Handle, read.data() + size, read.size() - size);
        if (got < 0) {
            error = std::strerror(errno);
            break;
        }
        if (got == 0) {
            ok = true;
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    Close(opened.Handle);
    if (size > limit) {
        error = tooLarge;
        return false;
    }
    if (!ok)
        return false;
    read.resize(size);
    // The caller's bytes change only here, so a failed read leaves them as they were.
    bytes = std::move(read);
    error.clear();
    return true;
}

} // namespace harkel::core
