#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace harkel::core {

// A file's allocated size and, when it has several hard links, its inode number, read with one
// statx of the path itself (a symbolic link is not followed).
//
// Thread-safe and stateless. Never throws: what cannot be read is absent.
class FileStatResolver
{
public:
    struct Result
    {
        std::optional<std::int64_t> FileId;         // only with two or more links
        std::optional<std::int64_t> AllocatedBytes; // blocks × 512

        bool operator==(const Result&) const = default;
    };

    static Result ResolveFile(const std::string& path);
};

} // namespace harkel::core
