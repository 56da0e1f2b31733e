#pragma once

#include "Core/Model/Ticks.h"

#include <cstdint>
#include <string>

namespace harkel::core {

// A file in the size tree. 48 bytes with a name of up to 15 bytes (stored inline by
// std::string); the tree keeps millions of these, so nothing else belongs here.
struct FileEntry
{
    std::string Name;           // the name's bytes as the file system gave them
    std::int64_t SizeBytes = 0; // allocated bytes (real disk) or the plan's size
    Ticks LastModified = 0;     // last write time, UTC

    bool operator==(const FileEntry&) const = default;
};

} // namespace harkel::core
