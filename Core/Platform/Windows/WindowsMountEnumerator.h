#pragma once

#include "Core/Platform/Windows/WindowsVolumeApi.h"
#include "Core/Scanning/IMountEnumerator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace harkel::core {

// The mounts of a Windows machine: its drives, and the volumes mounted in folders.
//
// Stateless; called from worker threads only. Unlike the Linux enumerator, a failure to read a
// drive's format or total size is passed on to the caller.
class WindowsMountEnumerator final : public IMountEnumerator
{
public:
    explicit WindowsMountEnumerator(std::shared_ptr<const IWindowsVolumeApi> api);

    // Volumes mounted in folders strictly below the root (drive letters never are), sorted by
    // Path ignoring case, one entry per Path.
    std::vector<MountInfo> EnumerateUnder(const std::string& rootPath) const override;
    // Windows has no pseudo file systems: always empty.
    std::vector<std::string> EnumerateAutoExcludedUnder(const std::string& rootPath) const override;
    // Every drive with its medium, sorted by Path ignoring case.
    std::vector<MountInfo> EnumerateAll() const override;

    // Without trailing "\" and "/", except that a drive letter keeps one "\" ("C:" and "C:\\"
    // give "C:\"). Empty stays empty.
    static std::string NormalizeWindows(const std::string& path);
    // Candidate lies below root (compared ignoring case), and is not the root itself.
    static bool IsStrictDescendant(const std::string& candidate, const std::string& root);
    // The label trimmed when not blank; else the drive type's usual name, absent for the others.
    static std::optional<std::string> LabelFor(const std::optional<std::string>& label,
                                               std::uint32_t driveType);

    std::optional<std::string> LabelForDrive(const IWindowsVolumeApi::Drive& drive) const;
    std::optional<std::int64_t> TryFreeBytes(const IWindowsVolumeApi::Drive& drive) const;
    void EnumerateVolumeMountPoints(std::vector<MountInfo>& mounts, const std::string& root) const;
    void AddMountPathsForVolume(std::vector<MountInfo>& mounts, const std::u16string& volumeName,
                                const std::string& root) const;

private:
    MountInfo DriveMount(const IWindowsVolumeApi::Drive& drive, const std::string& path) const;

    std::shared_ptr<const IWindowsVolumeApi> m_api;
};

} // namespace harkel::core
