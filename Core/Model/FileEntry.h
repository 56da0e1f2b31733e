#pragma once

#include "Core/Model/Ticks.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace harkel::core {

// A file of the size tree, as snapshots and writers outside a scan hand it over.
struct FileEntry
{
    std::string Name;           // the name's bytes as the file system gave them
    std::int64_t SizeBytes = 0; // allocated bytes (real disk) or the plan's size
    Ticks LastModified = 0;     // last write time, UTC

    bool operator==(const FileEntry&) const = default;
};

// A file of the size tree as DirectoryNode::VisitFiles shows it: the name's bytes stay valid for
// as long as the tree lives. An entry converts, so code written for views takes entries too.
struct FileView
{
    std::string_view Name;
    std::int64_t SizeBytes = 0;
    Ticks LastModified = 0;

    FileView() = default;
    FileView(std::string_view name, std::int64_t sizeBytes, Ticks lastModified)
        : Name(name), SizeBytes(sizeBytes), LastModified(lastModified)
    {}
    FileView(const FileEntry& file) // NOLINT(google-explicit-constructor): a view of the entry
        : Name(file.Name), SizeBytes(file.SizeBytes), LastModified(file.LastModified)
    {}
};

} // namespace harkel::core
