#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace harkel::core {

// Replaces a file's contents in one step: the bytes go to a temporary file of this write's own
// beside it (path + ".<process id>-<serial>.tmp"), reach the disk, and are renamed
// over the file; then the folder's entry is flushed. After a crash or a power loss the file
// holds the old contents or the new, never a part. The temporary file is created exclusively,
// without following a link: a name already in use (another writer's, a stale one, a link) is
// passed over, never written through. So writers of two programs at once each replace the file
// whole, the last rename winning.
//
// The new file keeps the permission bits of the file it replaces (on Linux; a new file gets
// what the umask allows). Once it is in place, the temporary files that writes cut short left
// beside it are removed: those of the pattern whose process no longer runs, and path + ".tmp",
// the fixed name of earlier versions. Only regular files go, and none a writer still holds
// open: the file is locked while it is written (on Linux), or opened unshared (on Windows).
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

    // The name of the temporary file the next write to path in this process tries first.
    static std::string NextTemporaryPath(const std::string& path);

private:
    static std::uint32_t CurrentProcess();
    // path + ".<process>-<serial>.tmp"
    static std::string TemporaryPath(const std::string& path, std::uint32_t process,
                                     std::uint32_t serial);
    // Takes the serial of a new temporary file of this process.
    static std::uint32_t TakeSerial();
    // The process id in a name of the temporary files of the file named fileName; none for a
    // name of any other form.
    static std::optional<std::uint32_t> ProcessOfTemporary(std::string_view fileName,
                                                           std::string_view candidate);
    // Removes the stale temporary files beside path, as the class comment says.
    static void RemoveStaleTemporaries(const std::string& path);
    // Whether a process of that id runs (on this system; an id from elsewhere may not).
    static bool ProcessRuns(std::uint32_t process);
    // Removes the regular file at path unless a writer still holds it; a link or anything else
    // there stays.
    static void RemoveUnheld(const std::string& path);
};

} // namespace harkel::core
