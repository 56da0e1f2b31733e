// The volume and storage calls of Windows behind IWindowsVolumeApi.
#include "Core/Platform/Windows/SystemText.h"
#include "Core/Platform/Windows/WindowsErrors.h"
#include "Core/Platform/Windows/WindowsVolumeApi.h"

#include <cstddef>
#include <vector>
#include <windows.h>
#include <winioctl.h>

namespace harkel::core {
namespace {

using namespace windows_sdk;

// The interface's UTF-16 text reaches Windows by a plain pointer cast, which needs both character
// types to be equally wide.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
// The windows_sdk constants are declared apart from those in windows.h. Drives hands out raw
// GetDriveTypeW results that callers compare with these names, so a difference has to stop the
// build.
static_assert(DriveRemovable == DRIVE_REMOVABLE && DriveFixed == DRIVE_FIXED &&
              DriveRemote == DRIVE_REMOTE && DriveCdRom == DRIVE_CDROM);
static_assert(IoctlVolumeGetVolumeDiskExtents == IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS);
static_assert(IoctlStorageQueryProperty == IOCTL_STORAGE_QUERY_PROPERTY);
// These structures cross DeviceIoControl as untyped memory: one side fills the bytes and the other
// reads them, so both declarations must have the same layout.
static_assert(sizeof(windows_sdk::STORAGE_PROPERTY_QUERY) == sizeof(::STORAGE_PROPERTY_QUERY));
static_assert(sizeof(windows_sdk::STORAGE_ADAPTER_DESCRIPTOR) ==
              sizeof(::STORAGE_ADAPTER_DESCRIPTOR));
// Equal sizes alone would not prove that the field is at the same place, and the bus type is read
// through this one.
static_assert(offsetof(windows_sdk::STORAGE_ADAPTER_DESCRIPTOR, BusType) ==
              offsetof(::STORAGE_ADAPTER_DESCRIPTOR, BusType));
static_assert(sizeof(windows_sdk::DEVICE_SEEK_PENALTY_DESCRIPTOR) ==
              sizeof(::DEVICE_SEEK_PENALTY_DESCRIPTOR));
static_assert(sizeof(windows_sdk::VOLUME_DISK_EXTENTS) == sizeof(::VOLUME_DISK_EXTENTS));
static_assert(offsetof(windows_sdk::VOLUME_DISK_EXTENTS, Extents) ==
              offsetof(::VOLUME_DISK_EXTENTS, Extents));

// Reinterprets the pointer without copying or converting, so the result lives as long as the
// argument's buffer and null stays null.
const wchar_t* Wide(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

wchar_t* Wide(char16_t* text)
{
    return reinterpret_cast<wchar_t*>(text);
}

[[noreturn]] void ThrowLastError()
{
    // Read before the message text is fetched, because the calls behind that could replace the
    // thread's last error.
    const DWORD code = ::GetLastError();
    throw WindowsError(code, SystemErrorText(code));
}

// Failures are reported in two ways. DriveFormat, DriveTotalSize, DriveVolumeLabel and
// DriveAvailableFreeSpace throw WindowsError, while the methods named after a Windows function
// return its failing result and leave the reason to LastError.
class Win32VolumeApi final : public IWindowsVolumeApi
{
public:
    // A failed call gives an empty list, not an exception.
    std::vector<Drive> Drives() const override
    {
        // Each root such as "C:\" takes four characters with its NUL, so 26 drive letters need 26
        // * 4 + 1 = 105 and the first try normally fits.
        std::vector<wchar_t> buffer(128);
        for (;;) {
            const DWORD length =
                ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
            if (length == 0)
                return {};
            // On success the length excludes the final NUL and so is below the buffer size;
            // otherwise it is the size required, and the loop tries again.
            if (length < buffer.size())
                break;
            buffer.resize(length + 1);
        }
        std::vector<Drive> drives;
        // Steps over each string and its NUL; the empty string after the last root ends the list.
        for (const wchar_t* root = buffer.data(); *root; root += std::wcslen(root) + 1)
            drives.push_back(Drive{FromWide(root), ::GetDriveTypeW(root)});
        return drives;
    }

    bool DirectoryExists(const std::string& path) const override
    {
        const DWORD attributes = ::GetFileAttributesW(ToWide(path).c_str());
        // The failure value has every bit set and would pass the directory test, so it must be
        // ruled out first.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    std::string DriveFormat(const std::string& root) const override
    {
        wchar_t name[MAX_PATH + 1] = {};
        if (!::GetVolumeInformationW(ToWide(root).c_str(), nullptr, 0, nullptr, nullptr, nullptr,
                                     name, MAX_PATH + 1))
            ThrowLastError();
        return FromWide(name);
    }

    std::int64_t DriveTotalSize(const std::string& root) const override
    {
        ULARGE_INTEGER total{};
        if (!::GetDiskFreeSpaceExW(ToWide(root).c_str(), nullptr, &total, nullptr))
            ThrowLastError();
        // Windows counts in unsigned 64-bit bytes, while the interface uses signed ones.
        return static_cast<std::int64_t>(total.QuadPart);
    }

    std::string DriveVolumeLabel(const std::string& root) const override
    {
        wchar_t label[MAX_PATH + 1] = {};
        if (!::GetVolumeInformationW(ToWide(root).c_str(), label, MAX_PATH + 1, nullptr, nullptr,
                                     nullptr, nullptr, 0))
            ThrowLastError();
        return FromWide(label);
    }

    std::int64_t DriveAvailableFreeSpace(const std::string& root) const override
    {
        ULARGE_INTEGER available{};
        // The first output is what the calling user may still use, which a disk quota can make
        // smaller than the free space of the volume.
        if (!::GetDiskFreeSpaceExW(ToWide(root).c_str(), &available, nullptr, nullptr))
            ThrowLastError();
        return static_cast<std::int64_t>(available.QuadPart);
    }

    // A successful search handle must be given back through FindVolumeClose, not CloseHandle.
    Handle FindFirstVolumeW(char16_t* name, std::uint32_t length) const override
    {
        return ::FindFirstVolumeW(Wide(name), length);
    }

    // False means the end of the list as well as a failure; only LastError tells them apart.
    bool FindNextVolumeW(Handle find, char16_t* name, std::uint32_t length) const override
    {
        return ::FindNextVolumeW(find, Wide(name), length) != 0;
    }

    void FindVolumeClose(Handle find) const override { ::FindVolumeClose(find); }

    bool GetVolumePathNamesForVolumeNameW(const char16_t* volume, char16_t* names,
                                          std::uint32_t length,
                                          std::uint32_t* returnLength) const override
    {
        DWORD needed = 0;
        // The length is copied out even when the call fails, because a caller whose buffer was too
        // small needs it to size the next one.
        const BOOL done =
            ::GetVolumePathNamesForVolumeNameW(Wide(volume), Wide(names), length, &needed);
        *returnLength = needed;
        return done != 0;
    }

    bool GetVolumeInformationW(const char16_t* root, char16_t* label, std::uint32_t labelLength,
                               char16_t* fileSystem, std::uint32_t fileSystemLength) const override
    {
        return ::GetVolumeInformationW(Wide(root), Wide(label), labelLength, nullptr, nullptr,
                                       nullptr, Wide(fileSystem), fileSystemLength) != 0;
    }

    bool GetDiskFreeSpaceExW(const char16_t* directory, std::uint64_t* availableToCaller,
                             std::uint64_t* total) const override
    {
        ULARGE_INTEGER available{};
        ULARGE_INTEGER size{};
        // The outputs are written on success only, so a caller's initial values survive a failure.
        if (!::GetDiskFreeSpaceExW(Wide(directory), &available, &size, nullptr))
            return false;
        *availableToCaller = available.QuadPart;
        *total = size.QuadPart;
        return true;
    }

    // Meaningful only straight after the failed call and on the same thread, since later Windows
    // calls may overwrite the code.
    std::uint32_t LastError() const override { return ::GetLastError(); }

    Handle CreateFileW(const char16_t* name, std::uint32_t access, std::uint32_t share,
                       std::uint32_t creation, std::uint32_t flags) const override
    {
        return ::CreateFileW(Wide(name), access, share, nullptr, creation, flags, nullptr);
    }

    bool DeviceIoControl(Handle device, std::uint32_t code, const void* input,
                         std::uint32_t inputSize, void* output, std::uint32_t outputSize,
                         std::uint32_t* returned) const override
    {
        DWORD count = 0;
        // Windows declares the input pointer without const, hence the cast. The null last argument
        // means no overlapped structure is supplied.
        const BOOL done = ::DeviceIoControl(device, code, const_cast<void*>(input), inputSize,
                                            output, outputSize, &count, nullptr);
        *returned = count;
        return done != 0;
    }

    void CloseHandle(Handle handle) const override { ::CloseHandle(handle); }
};

} // namespace

std::shared_ptr<const IWindowsVolumeApi> IWindowsVolumeApi::System()
{
    // Created once, on the first call, and shared by all callers; the object has no fields, so
    // sharing it brings no state to guard.
    static const auto api = std::make_shared<const Win32VolumeApi>();
    return api;
}

} // namespace harkel::core
