#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace harkel::core {

// The medium behind a mounted file system.
enum class MediaKind : std::int32_t
{
    Unknown = 0,
    Hdd = 1,  // rotating disk
    Ssd = 2,  // non-rotating disk
    Nvme = 3, // NVMe device
};

const char* ToString(MediaKind kind);

// A set of file-system type names whose membership test ignores ASCII letter case, so a type
// written NFS4 counts as nfs4. Immutable after construction; safe to read from any thread.
class FilesystemTypeSet
{
public:
    FilesystemTypeSet(std::initializer_list<std::string_view> names);

    bool Contains(std::string_view type) const;
    std::size_t Size() const { return m_names.size(); }

private:
    std::unordered_set<std::string> m_names; // lower-case
};

// A mounted file system. Value type, compared member by member.
struct MountInfo
{
    std::string Path;                      // the mount point, exactly as the mount table gives it
    std::string FilesystemType;            // e.g. "ext4"
    std::int64_t SizeBytes = 0;            // total size; 0 when it cannot be read
    bool IsNetworkMount = false;           // the type is a network file system
    std::optional<std::string> Label;      // always absent on Linux
    std::optional<std::int64_t> FreeBytes; // available to an unprivileged user
    MediaKind Media = MediaKind::Unknown;

    bool operator==(const MountInfo&) const = default;

    // For diagnostics: "MountInfo { Path = /, FilesystemType = ext4, ... }".
    std::string ToString() const;

    // The type names of network and of pseudo (kernel, process, memory) file systems. Built
    // on first use, read-only afterwards.
    static const FilesystemTypeSet& NetworkFilesystemTypes();
    static const FilesystemTypeSet& PseudoFilesystemTypes();
};

} // namespace harkel::core
