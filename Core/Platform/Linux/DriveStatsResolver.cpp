#include "Core/Platform/DriveStatsResolver.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace harkel::core {
namespace {

// Where a path lies: its device and, where the kernel tells, the id of its mount (which also
// tells a bind mount from the file system around it).
struct MountPlace
{
    std::uint64_t Device = 0;
    std::optional<std::uint64_t> MountId;

    bool SameMount(const MountPlace& other) const
    {
        if (MountId && other.MountId)
            return *MountId == *other.MountId;
        return Device == other.Device;
    }
};

std::optional<MountPlace> PlaceOf(const std::string& path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    MountPlace place{static_cast<std::uint64_t>(info.st_dev), std::nullopt};
#ifdef STATX_MNT_ID
    struct statx extended = {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MNT_ID, &extended) == 0 &&
        (extended.stx_mask & STATX_MNT_ID))
        place.MountId = extended.stx_mnt_id;
#endif
    return place;
}

} // namespace

std::optional<DriveStatsResolver::Result>
DriveStatsResolver::ResolveRoot(const std::string& absolutePath)
{
    try {
        // The file system's root is where the mount changes on the way up from the real folder;
        // the folder must be that very path (a link to a mount point is not the mount point).
        std::error_code error;
        const std::string real = std::filesystem::canonical(absolutePath, error).native();
        if (error || real != absolutePath)
            return std::nullopt;
        if (real != "/") {
            const std::optional<MountPlace> here = PlaceOf(real);
            const std::optional<MountPlace> above =
                PlaceOf(std::filesystem::path(real).parent_path().native());
            if (!here || !above || here->SameMount(*above))
                return std::nullopt;
        }
        struct statvfs info = {};
        if (::statvfs(real.c_str(), &info) != 0)
            return std::nullopt;
        const auto total =
            static_cast<std::int64_t>(info.f_blocks) * static_cast<std::int64_t>(info.f_frsize);
        const auto free =
            static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
        return Result{total - free, free, total};
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace harkel::core
