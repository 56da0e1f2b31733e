/*
 * Reads a file's identity and disk usage in one statx call, without following a link; on failure
 * the result keeps its defaults.
 */
#include "Core/Platform/FileStatResolver.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace harkel::core {

FileStatResolver::Result FileStatResolver::ResolveFile(const std::string& path)
{
    struct statx stx = {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_NLINK | STATX_INO | STATX_BLOCKS, &stx) != 0)
        return {};
    Result result;
    if (stx.stx_nlink >= 2)
        result.FileId = static_cast<std::int64_t>(stx.stx_ino);
    // statx counts blocks in 512-byte units whatever the file system's block size: 8 blocks are
    // 4096 bytes.
    result.AllocatedBytes = static_cast<std::int64_t>(stx.stx_blocks) * 512;
    return result;
}

} // namespace harkel::core
