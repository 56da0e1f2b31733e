/*
 * Finds the medium of a drive by going from the drive letter to its volume, from the volume to the
 * number of its physical disk, and from there to two storage queries on that disk. Probe runs
 * these steps in order and gives up with Unknown as soon as the drive or disk cannot be
 * determined. The query results stay optional, so Classify can still decide when only one of them
 * was answered. DeviceHandle closes each opened device on every way out.
 */
#include "Core/Platform/Windows/WindowsMediaKindResolver.h"

#include "Core/Platform/Windows/WindowsText.h"

namespace harkel::core {
namespace {

using namespace windows_sdk;

// Opens a volume or disk for queries only: no access rights, shared for reading and writing.
class DeviceHandle
{
public:
    DeviceHandle(const IWindowsVolumeApi& api, const std::u16string& name)
        : m_api(api), m_handle(api.CreateFileW(name.c_str(), 0, FileShareRead | FileShareWrite,
                                               OpenExisting, 0))
    {}
    ~DeviceHandle()
    {
        if (IsValid())
            m_api.CloseHandle(m_handle);
    }
    // A copy would close the same handle a second time.
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;

    // CreateFileW reports failure with the invalid handle value; null is treated as failure too.
    bool IsValid() const { return m_handle != InvalidHandle && m_handle != nullptr; }
    IWindowsVolumeApi::Handle Get() const { return m_handle; }

private:
    // Held by reference, so the API object must outlive this handle.
    const IWindowsVolumeApi& m_api;
    IWindowsVolumeApi::Handle m_handle;
};

// The descriptor type must be the one that belongs to the property id, because the call fills it
// as raw bytes.
template <typename Descriptor>
bool QueryProperty(const IWindowsVolumeApi& api, IWindowsVolumeApi::Handle disk,
                   std::uint32_t propertyId, Descriptor& descriptor)
{
    STORAGE_PROPERTY_QUERY query{propertyId, PropertyStandardQuery, {0}};
    std::uint32_t returned = 0;
    return api.DeviceIoControl(disk, IoctlStorageQueryProperty, &query, sizeof query, &descriptor,
                               sizeof descriptor, &returned);
}

// The number of the one disk that holds the drive's volume.
std::optional<std::uint32_t> SingleDiskOf(const IWindowsVolumeApi& api, const std::string& drive)
{
    // Gives "\\.\C:" for "C:". The name must have no trailing backslash, as that would mean the
    // root folder and not the volume.
    const DeviceHandle volume(api, WindowsText::ToUtf16("\\\\.\\" + drive));
    if (!volume.IsValid())
        return std::nullopt;
    VOLUME_DISK_EXTENTS extents{};
    std::uint32_t returned = 0;
    // The structure has room for one extent. A volume with more either fails the call or reports
    // another count, and both end without a disk number.
    if (!api.DeviceIoControl(volume.Get(), IoctlVolumeGetVolumeDiskExtents, nullptr, 0, &extents,
                             sizeof extents, &returned) ||
        extents.NumberOfDiskExtents != 1)
        return std::nullopt;
    return extents.Extents[0].DiskNumber;
}

} // namespace

MediaKind WindowsMediaKindResolver::Probe(const IWindowsVolumeApi& api, const std::string& path)
{
    try {
        std::string drive = path;
        // "D:\" becomes "D:", the form the check below and SingleDiskOf expect; a folder such as
        // "D:\Data" keeps its length and is rejected.
        while (!drive.empty() && (drive.back() == '\\' || drive.back() == '/'))
            drive.pop_back();
        if (drive.size() != 2 || drive[1] != ':')
            return MediaKind::Unknown;
        const std::optional<std::uint32_t> diskNumber = SingleDiskOf(api, drive);
        if (!diskNumber)
            return MediaKind::Unknown;
        // Disk number 0 opens "\\.\PhysicalDrive0". The volume handle is already closed by now, as
        // SingleDiskOf returned only the number.
        const DeviceHandle disk(
            api, WindowsText::ToUtf16("\\\\.\\PhysicalDrive" + std::to_string(*diskNumber)));
        if (!disk.IsValid())
            return MediaKind::Unknown;
        const std::optional<std::uint8_t> busType = QueryBusType(api, disk.Get());
        const std::optional<bool> seekPenalty = QuerySeekPenalty(api, disk.Get());
        return Classify(busType, seekPenalty);
    } catch (...) {
        // Text conversion and allocation can throw, and the promise never to throw covers them
        // too.
        return MediaKind::Unknown;
    }
}

std::optional<std::uint8_t> WindowsMediaKindResolver::QueryBusType(const IWindowsVolumeApi& api,
                                                                   IWindowsVolumeApi::Handle disk)
{
    STORAGE_ADAPTER_DESCRIPTOR descriptor{};
    if (!QueryProperty(api, disk, StorageAdapterProperty, descriptor))
        return std::nullopt;
    return descriptor.BusType;
}

std::optional<bool> WindowsMediaKindResolver::QuerySeekPenalty(const IWindowsVolumeApi& api,
                                                               IWindowsVolumeApi::Handle disk)
{
    DEVICE_SEEK_PENALTY_DESCRIPTOR descriptor{};
    if (!QueryProperty(api, disk, StorageDeviceSeekPenaltyProperty, descriptor))
        return std::nullopt;
    return descriptor.IncursSeekPenalty != 0;
}

MediaKind WindowsMediaKindResolver::Classify(std::optional<std::uint8_t> busType,
                                             std::optional<bool> seekPenalty)
{
    // An absent bus type compares unequal to any value, so the decision then falls to the seek
    // penalty.
    if (busType == BusTypeNvme)
        return MediaKind::Nvme;
    // This tests whether an answer exists, not what it says: an answered false passes on and gives
    // Ssd.
    if (!seekPenalty)
        return MediaKind::Unknown;
    return *seekPenalty ? MediaKind::Hdd : MediaKind::Ssd;
}

} // namespace harkel::core
