/*
 * Lists files in a directory node first, then accumulates their bytes and item count, skipping
 * that step when no file has bytes.
 */
#include "Support/NodeTree.h"

#include <gtest/gtest.h>

namespace harkel::test {

void AddFile(core::DirectoryNode& directory, std::string name, std::int64_t bytes,
             core::Ticks modified)
{
    EXPECT_TRUE(directory.TryAddFile(core::FileEntry{name, bytes, modified}))
        << name << " is listed already";
    if (bytes > 0)
        directory.Accumulate(bytes, 1);
}

void AddFiles(core::DirectoryNode& directory, std::vector<core::FileEntry> files)
{
    std::int64_t bytes = 0;
    std::int64_t items = 0;
    // Sizes 5, 0 and 7 give 12 bytes and 2 items, though 3 files are listed.
    for (const core::FileEntry& file : files) {
        if (file.SizeBytes > 0) {
            bytes += file.SizeBytes;
            ++items;
        }
    }
    // Taken before the move, which may empty the vector.
    const std::size_t count = files.size();
    EXPECT_EQ(directory.AddFiles(std::move(files)), count) << "a name is listed already";
    if (items > 0)
        directory.Accumulate(bytes, items);
}

} // namespace harkel::test
