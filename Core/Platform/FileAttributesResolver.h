#pragma once

#include "Core/Model/Ticks.h"

#include <cstdint>
#include <optional>
#include <string>

namespace harkel::core {

// The last write time and attribute flags of one entry, as a properties view shows them.
//
// Thread-safe and stateless; may block on a slow or hung file system, so the UI calls it off
// its own thread. Never throws: what cannot be read is absent.
class FileAttributesResolver
{
public:
    // The platform's attribute set. ReadOnly follows the permission bits that apply to the
    // running process's effective user (owner, else group, else others), not whether a write
    // would really succeed; Normal stands alone when no other flag applies.
    enum Flag : std::uint32_t
    {
        ReadOnly = 0x1,
        Hidden = 0x2,
        Directory = 0x10,
        Normal = 0x80,
        ReparsePoint = 0x400, // the entry itself is a symbolic link
    };

    struct Result
    {
        Ticks LastWriteTime = 0; // UTC
        std::uint32_t Attributes = Normal;

        bool operator==(const Result&) const = default;
    };

    // Reads the entry at path (exact bytes). A symbolic link is described by its target, with
    // ReparsePoint added; a dangling one by the link itself. Absent when nothing is there, when
    // it is not of the kind asked for (a directory, or anything but a directory), or when it
    // cannot be read.
    static std::optional<Result> Resolve(const std::string& path, bool asDirectory);
};

} // namespace harkel::core
