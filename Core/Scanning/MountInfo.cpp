/*
 * Turns media kinds and mounts into diagnostic text and holds the tables of network and pseudo
 * file-system types. Table names and queried types pass through the same ASCII folding, so a
 * lookup ignores case on both sides. Each table is built once and then shared by reference.
 */
#include "Core/Scanning/MountInfo.h"

#include <algorithm>

namespace harkel::core {

namespace {

std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        // Bytes outside A-Z pass through whatever the locale, so UTF-8 text stays intact; 'N'
        // becomes 78 - 65 + 97 = 110, 'n'.
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

} // namespace

const char* ToString(MediaKind kind)
{
    switch (kind) {
    case MediaKind::Unknown:
        return "Unknown";
    case MediaKind::Hdd:
        return "Hdd";
    case MediaKind::Ssd:
        return "Ssd";
    case MediaKind::Nvme:
        return "Nvme";
    }
    return "Unknown";
}

FilesystemTypeSet::FilesystemTypeSet(std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names)
        m_names.insert(AsciiLower(name));
}

bool FilesystemTypeSet::Contains(std::string_view type) const
{
    return m_names.contains(AsciiLower(type));
}

std::string MountInfo::ToString() const
{
    std::string text = "MountInfo { Path = " + Path + ", FilesystemType = " + FilesystemType +
                       ", SizeBytes = " + std::to_string(SizeBytes) +
                       ", IsNetworkMount = " + (IsNetworkMount ? "True" : "False") +
                       ", Label = " + Label.value_or("") + ", FreeBytes = ";
    // An absent value prints nothing after the equals sign, unlike a known 0.
    if (FreeBytes)
        text += std::to_string(*FreeBytes);
    text += ", Media = ";
    // The qualification is needed: inside this member, plain ToString finds the member without
    // parameters, which hides the free function.
    text += harkel::core::ToString(Media);
    text += " }";
    return text;
}

const FilesystemTypeSet& MountInfo::NetworkFilesystemTypes()
{
    // Lookups match whole names, so "fuse.sshfs" needs its own entry beside "sshfs".
    static const FilesystemTypeSet types{
        "nfs",  "nfs4",  "cifs",       "smbfs",  "smb",        "smb2",
        "smb3", "sshfs", "fuse.sshfs", "webdav", "fuse.davfs", "9p",
        "afs",  "ceph",  "glusterfs",  "afpfs",  "ftp",        "fuse.curlftpfs",
    };
    return types;
}

const FilesystemTypeSet& MountInfo::PseudoFilesystemTypes()
{
    static const FilesystemTypeSet types{
        "tmpfs",     "devtmpfs",  "proc",       "sysfs",    "cgroup",  "cgroup2",    "mqueue",
        "debugfs",   "tracefs",   "securityfs", "pstore",   "fusectl", "rpc_pipefs", "binfmt_misc",
        "configfs",  "hugetlbfs", "autofs",     "nsfs",     "bpf",     "pipefs",     "sockfs",
        "selinuxfs", "ramfs",     "devpts",     "efivarfs",
    };
    return types;
}

} // namespace harkel::core
