#pragma once

#include <string>
#include <string_view>

namespace harkel::core {

// Replaces a file's contents in one step: the bytes go to a fresh temporary file beside it
// (path + ".tmp"), reach the disk, and are renamed over the file; then the folder's entry is
// flushed. After a crash or a power loss the file holds the old contents or the new, never a
// part. The temporary file is made afresh, never through what is there: a stale one (a link to
// somewhere else included) is removed first, and the new one is created exclusively, without
// following a link.
//
// Stateless; any thread. Blocks until the data is on disk.
class AtomicFileWriter
{
public:
    // False when any step failed; the file is then as it was (a temporary file may be left).
    static bool Write(const std::string& path, std::string_view bytes);
};

} // namespace harkel::core
