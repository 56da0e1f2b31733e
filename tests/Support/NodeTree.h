#pragma once

#include "Core/Model/DirectoryNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace harkel::test {

// Files added to a size tree by hand as a scan adds them: listed in their directory, then counted
// into the directory and every ancestor. The scan's rule: only a file of more than 0 bytes counts
// (its bytes and one item); a 0-byte file is listed, counts as no item, and a listing of nothing
// but such files raises no update. Both fail the test when the directory lists a name already.

// One file, as a directory grows while a scan runs.
void AddFile(core::DirectoryNode& directory, std::string name, std::int64_t bytes,
             core::Ticks modified = 0);
inline void AddFile(core::DirectoryNode* directory, std::string name, std::int64_t bytes,
                    core::Ticks modified = 0)
{
    AddFile(*directory, std::move(name), bytes, modified);
}

// A directory's whole listing in one batch, as a scan worker adds it.
void AddFiles(core::DirectoryNode& directory, std::vector<core::FileEntry> files);

} // namespace harkel::test
