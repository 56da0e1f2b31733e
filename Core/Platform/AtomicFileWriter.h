#pragma once

#include <string>
#include <string_view>

namespace harkel::core {

// Replaces a file's contents in one step: the bytes go to a temporary file of this write's own
// beside it (path + ".<process id>-<serial>.tmp"), reach the disk, and are renamed
// over the file; then the folder's entry is flushed. After a crash or a power loss the file
// holds the old contents or the new, never a part. The temporary file is created exclusively,
// without following a link: a name already in use (another writer's, a stale one, a link) is
// passed over, never written through or removed. So writers of two programs at once each
// replace the file whole, the last rename winning.
//
// Stateless; any thread. Blocks until the data is on disk (on Windows for up to a second more
// while another writer's move holds the file).
class AtomicFileWriter
{
public:
    // False when any step failed, the temporary file removed. A failure up to the rename leaves
    // the file as it was; a failed flush of the folder (the last step) leaves the new contents,
    // which a power loss may yet undo.
    static bool Write(const std::string& path, std::string_view bytes);
};

} // namespace harkel::core
