/*
 * Lists mounts from two sources: the drives Windows reports, and the folders in which volumes are
 * mounted. EnumerateAll uses the drives alone and probes their medium, while EnumerateUnder
 * filters both sources by a root, then removes repeated paths. Paths go through NormalizeWindows
 * before they are compared or returned, which the prefix test in IsStrictDescendant relies on.
 * Failures are handled unevenly: a drive's format or size error reaches the caller, whereas an
 * unreadable label, free space or volume detail is replaced by a default.
 */
#include "Core/Platform/Windows/WindowsMountEnumerator.h"

#include "Core/Platform/Windows/WindowsMediaKindResolver.h"
#include "Core/Platform/Windows/WindowsText.h"

#include <algorithm>

namespace harkel::core {
namespace {

using namespace windows_sdk;

// These lengths count characters, not bytes, and double as the sizes of the buffers passed with
// them.
constexpr std::uint32_t VolumeNameLength = 260;
constexpr std::uint32_t PathNamesLength = 512;
constexpr std::uint32_t InformationLength = 260;

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The text of a NUL-terminated buffer.
std::u16string Terminated(const std::vector<char16_t>& buffer)
{
    // Without a NUL the search stops at the end of the buffer, so the whole buffer is taken and
    // nothing beyond it is read.
    const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
    return std::u16string(buffer.begin(), end);
}

void SortByPath(std::vector<MountInfo>& mounts)
{
    std::stable_sort(mounts.begin(), mounts.end(), [](const MountInfo& a, const MountInfo& b) {
        return WindowsText::CompareIgnoreCase(a.Path, b.Path) < 0;
    });
}

} // namespace

// The methods use the pointer without testing it, so it must not be null.
WindowsMountEnumerator::WindowsMountEnumerator(std::shared_ptr<const IWindowsVolumeApi> api)
    : m_api(std::move(api))
{}

std::string WindowsMountEnumerator::NormalizeWindows(const std::string& path)
{
    if (path.empty())
        return path;
    std::string trimmed = path;
    // "C:\Data\\" becomes "C:\Data", and a path made only of separators becomes empty.
    while (!trimmed.empty() && IsSeparator(trimmed.back()))
        trimmed.pop_back();
    // "C:" alone would mean the current folder on that drive, so the root gets its backslash back.
    if (trimmed.size() == 2 && trimmed[1] == ':')
        trimmed += '\\';
    return trimmed;
}

bool WindowsMountEnumerator::IsStrictDescendant(const std::string& candidate,
                                                const std::string& root)
{
    if (WindowsText::EqualsIgnoreCase(candidate, root))
        return false;
    // The separator at the end keeps "C:\Database" from counting as below "C:\Data". A drive root
    // such as "C:\" already has one, and a second would match nothing.
    const std::string prefix = root.ends_with('\\') ? root : root + '\\';
    return WindowsText::StartsWithIgnoreCase(candidate, prefix);
}

std::optional<std::string> WindowsMountEnumerator::LabelFor(const std::optional<std::string>& label,
                                                            std::uint32_t driveType)
{
    // A label of blanks only is treated like a missing one and falls through to the name for the
    // drive type.
    if (label) {
        std::string trimmed = WindowsText::Trim(*label);
        if (!trimmed.empty())
            return trimmed;
    }
    switch (driveType) {
    case DriveRemovable:
        return "Removable Disk";
    case DriveFixed:
        return "Local Disk";
    case DriveCdRom:
        return "CD Drive";
    default:
        return std::nullopt;
    }
}

std::optional<std::string>
WindowsMountEnumerator::LabelForDrive(const IWindowsVolumeApi::Drive& drive) const
{
    std::optional<std::string> label;
    try {
        // A label that cannot be read leaves the optional empty, so the drive still gets the name
        // of its type.
        label = m_api->DriveVolumeLabel(drive.RootDirectory);
    } catch (...) {
    }
    return LabelFor(label, drive.DriveType);
}

std::optional<std::int64_t>
WindowsMountEnumerator::TryFreeBytes(const IWindowsVolumeApi::Drive& drive) const
{
    try {
        return m_api->DriveAvailableFreeSpace(drive.RootDirectory);
    } catch (...) {
        return std::nullopt;
    }
}

// The original root goes to the API calls, while the normalized path is what the result carries.
// The medium stays Unknown here; EnumerateAll fills it in for the drives it probes.
MountInfo WindowsMountEnumerator::DriveMount(const IWindowsVolumeApi::Drive& drive,
                                             const std::string& path) const
{
    // The format and the size are not guarded: their failure ends the whole enumeration.
    std::string format = m_api->DriveFormat(drive.RootDirectory);
    MountInfo mount;
    mount.Path = path;
    mount.FilesystemType = format.empty() ? "unknown" : std::move(format);
    mount.SizeBytes = m_api->DriveTotalSize(drive.RootDirectory);
    mount.IsNetworkMount = drive.DriveType == DriveRemote;
    mount.Label = LabelForDrive(drive);
    mount.FreeBytes = TryFreeBytes(drive);
    mount.Media = MediaKind::Unknown;
    return mount;
}

std::vector<MountInfo> WindowsMountEnumerator::EnumerateUnder(const std::string& rootPath) const
{
    const std::string root = NormalizeWindows(rootPath);
    std::vector<MountInfo> found;
    for (const IWindowsVolumeApi::Drive& drive : m_api->Drives()) {
        const std::string path = NormalizeWindows(drive.RootDirectory);
        // The text comparison comes first, so drives outside the root are never touched. The
        // existence check skips drives that cannot be read before DriveMount asks for their
        // format, which would throw.
        if (!IsStrictDescendant(path, root) || !m_api->DirectoryExists(drive.RootDirectory))
            continue;
        found.push_back(DriveMount(drive, path));
    }
    EnumerateVolumeMountPoints(found, root);

    // Drives come first, so a mount point that repeats a drive's path gives way to it.
    std::vector<MountInfo> unique;
    // Keeps the first entry for each path, ignoring case, so "C:\Data" and "c:\data" count as one.
    for (MountInfo& mount : found) {
        const bool seen = std::any_of(unique.begin(), unique.end(), [&](const MountInfo& kept) {
            return WindowsText::EqualsIgnoreCase(kept.Path, mount.Path);
        });
        if (!seen)
            unique.push_back(std::move(mount));
    }
    SortByPath(unique);
    return unique;
}

std::vector<std::string>
WindowsMountEnumerator::EnumerateAutoExcludedUnder(const std::string& rootPath) const
{
    (void)rootPath;
    return {};
}

std::vector<MountInfo> WindowsMountEnumerator::EnumerateAll() const
{
    std::vector<MountInfo> mounts;
    for (const IWindowsVolumeApi::Drive& drive : m_api->Drives()) {
        // A drive with no medium, such as an empty card reader, is left out here; its format query
        // in DriveMount would otherwise fail and end the enumeration.
        if (!m_api->DirectoryExists(drive.RootDirectory))
            continue;
        const std::string path = NormalizeWindows(drive.RootDirectory);
        MountInfo mount = DriveMount(drive, path);
        // Only these two types are probed; network and CD drives keep Unknown.
        if (drive.DriveType == DriveRemovable || drive.DriveType == DriveFixed)
            mount.Media = WindowsMediaKindResolver::Probe(*m_api, path);
        mounts.push_back(std::move(mount));
    }
    SortByPath(mounts);
    return mounts;
}

void WindowsMountEnumerator::EnumerateVolumeMountPoints(std::vector<MountInfo>& mounts,
                                                        const std::string& root) const
{
    std::vector<char16_t> name(VolumeNameLength);
    const IWindowsVolumeApi::Handle find = m_api->FindFirstVolumeW(name.data(), VolumeNameLength);
    // A search that cannot start adds no mount points and is not an error, so drives already
    // collected are kept.
    if (find == InvalidHandle)
        return;
    // Closes the search on every way out, including an exception while a volume is being added.
    struct Closer
    {
        const IWindowsVolumeApi& api;
        IWindowsVolumeApi::Handle find;
        ~Closer() { api.FindVolumeClose(find); }
    } closer{*m_api, find};

    for (;;) {
        // FindFirstVolumeW has already delivered the first name, so it is handled before the next
        // is requested.
        AddMountPathsForVolume(mounts, Terminated(name), root);
        name.assign(VolumeNameLength, u'\0');
        // The end of the list and a failure both stop here, and the mounts found so far remain.
        if (!m_api->FindNextVolumeW(find, name.data(), VolumeNameLength))
            break;
    }
}

// Adds one entry for each folder below the root where this volume is mounted. Unlike DriveMount it
// reports no failed query: the volume is skipped or gets default values.
void WindowsMountEnumerator::AddMountPathsForVolume(std::vector<MountInfo>& mounts,
                                                    const std::u16string& volumeName,
                                                    const std::string& root) const
{
    std::vector<char16_t> names(PathNamesLength);
    std::uint32_t needed = 0;
    if (!m_api->GetVolumePathNamesForVolumeNameW(volumeName.c_str(), names.data(), PathNamesLength,
                                                 &needed)) {
        // Only a buffer that was too small is worth a second try, and then needed holds the
        // required length. The error must be read before any other call.
        if (m_api->LastError() != ErrorMoreData)
            return;
        names.assign(static_cast<std::size_t>(needed) + 1, u'\0');
        if (!m_api->GetVolumePathNamesForVolumeNameW(volumeName.c_str(), names.data(), needed + 1,
                                                     &needed))
            return;
    }

    // A list of NUL-terminated strings, ended by an empty one.
    std::vector<std::string> paths;
    // For "C:\Data\" and "D:\" the first string fills positions 0 to 7 with its NUL at 8, the
    // second starts at 9 with its NUL at 12, and the NUL at 13 ends the list. Below root "C:\"
    // only "C:\Data" is kept.
    for (std::size_t at = 0; at < names.size() && names[at] != u'\0';) {
        const auto end =
            std::find(names.begin() + static_cast<std::ptrdiff_t>(at), names.end(), u'\0');
        const auto stop = static_cast<std::size_t>(end - names.begin());
        std::string path = NormalizeWindows(
            WindowsText::ToUtf8(std::u16string_view(names.data() + at, stop - at)));
        if (IsStrictDescendant(path, root))
            paths.push_back(std::move(path));
        at = stop + 1;
    }
    // Leaves before the volume is queried for details nobody would use.
    if (paths.empty())
        return;

    std::vector<char16_t> label(InformationLength);
    std::vector<char16_t> fileSystem(InformationLength);
    // The volume name is passed exactly as the search returned it, because this call requires its
    // trailing backslash.
    const bool informed = m_api->GetVolumeInformationW(
        volumeName.c_str(), label.data(), InformationLength, fileSystem.data(), InformationLength);
    std::uint64_t available = 0;
    std::uint64_t total = 0;
    const bool sized = m_api->GetDiskFreeSpaceExW(volumeName.c_str(), &available, &total);

    MountInfo mount;
    mount.FilesystemType = informed ? WindowsText::ToUtf8(Terminated(fileSystem)) : "unknown";
    // An unknown size is given as 0, while unknown free space is left absent.
    mount.SizeBytes = sized ? static_cast<std::int64_t>(total) : 0;
    mount.FreeBytes = sized ? std::optional(static_cast<std::int64_t>(available)) : std::nullopt;
    mount.IsNetworkMount = false;
    // The drive type was not queried, so a blank or unreadable label always becomes "Local Disk".
    mount.Label =
        LabelFor(informed ? std::optional(WindowsText::ToUtf8(Terminated(label))) : std::nullopt,
                 DriveFixed);
    mount.Media = MediaKind::Unknown;
    // One volume can be mounted in several folders; the entries differ only in their path.
    for (std::string& path : paths) {
        mount.Path = std::move(path);
        mounts.push_back(mount);
    }
}

} // namespace harkel::core
