#pragma once

#include "Core/Platform/Windows/WindowsSdk.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace harkel::core {

// The Windows calls behind the mount enumerator and the media-kind resolver, one method per
// call with the system's own arguments (wide strings as char16_t, buffers with their length in
// characters), so that the logic above it is tested with a fake.
//
// Thread-safe: the system implementation holds no state.
class IWindowsVolumeApi
{
public:
    using Handle = windows_sdk::Handle;

    // One drive of the drive list.
    struct Drive
    {
        std::string RootDirectory; // "C:\"
        std::uint32_t DriveType = 0;
    };

    virtual ~IWindowsVolumeApi() = default;

    // The drive list, in the system's order.
    virtual std::vector<Drive> Drives() const = 0;
    virtual bool DirectoryExists(const std::string& path) const = 0;
    // A drive's details. These throw std::runtime_error (with the system's reason) when they
    // cannot be read, say for a drive without a medium.
    virtual std::string DriveFormat(const std::string& root) const = 0;
    virtual std::int64_t DriveTotalSize(const std::string& root) const = 0;
    virtual std::string DriveVolumeLabel(const std::string& root) const = 0;
    virtual std::int64_t DriveAvailableFreeSpace(const std::string& root) const = 0;

    virtual Handle FindFirstVolumeW(char16_t* name, std::uint32_t length) const = 0;
    virtual bool FindNextVolumeW(Handle find, char16_t* name, std::uint32_t length) const = 0;
    virtual void FindVolumeClose(Handle find) const = 0;
    virtual bool GetVolumePathNamesForVolumeNameW(const char16_t* volume, char16_t* names,
                                                  std::uint32_t length,
                                                  std::uint32_t* returnLength) const = 0;
    virtual bool GetVolumeInformationW(const char16_t* root, char16_t* label,
                                       std::uint32_t labelLength, char16_t* fileSystem,
                                       std::uint32_t fileSystemLength) const = 0;
    virtual bool GetDiskFreeSpaceExW(const char16_t* directory, std::uint64_t* availableToCaller,
                                     std::uint64_t* total) const = 0;
    // The calling thread's last error code.
    virtual std::uint32_t LastError() const = 0;

    virtual Handle CreateFileW(const char16_t* name, std::uint32_t access, std::uint32_t share,
                               std::uint32_t creation, std::uint32_t flags) const = 0;
    virtual bool DeviceIoControl(Handle device, std::uint32_t code, const void* input,
                                 std::uint32_t inputSize, void* output, std::uint32_t outputSize,
                                 std::uint32_t* returned) const = 0;
    virtual void CloseHandle(Handle handle) const = 0;

    // The system's own calls; on Windows only.
    static std::shared_ptr<const IWindowsVolumeApi> System();
};

} // namespace harkel::core
