#pragma once

#include "Core/Scanning/IFileSystem.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace harkel::test {

// An in-memory IFileSystem for tests: exact sizes, file ids, volume ids and failures.
//
// Build the table before a scan starts (the Add/Fail calls are not meant to race with List).
// BeforeList, when set, runs on the listing thread before each listing, to hold a worker at a
// chosen directory or to change things mid-scan. A path never added lists as an I/O error.
class FakeFileSystem : public core::IFileSystem
{
public:
    static constexpr std::int64_t DefaultVolume = 1;

    // A file; its parent directories are made as needed (on DefaultVolume).
    void AddFile(const std::string& path, std::int64_t sizeBytes,
                 std::optional<std::int64_t> fileId = std::nullopt, core::Ticks modified = 0);

    // A directory (parents made as needed) whose entry in its parent has this volume id.
    void AddDirectory(const std::string& path,
                      std::optional<std::int64_t> volumeId = DefaultVolume);

    // Listing the path fails with this kind.
    void Fail(const std::string& path, core::FileSystemError::Kind kind);

    // Listing the path throws this (an error of no listing kind).
    void Throw(const std::string& path, std::function<void()> thrower);

    std::function<void(const std::string& path)> BeforeList;

    core::DirectoryListing List(const std::string& absolutePath) const override;

    // Paths listed so far, in order.
    std::vector<std::string> Listed() const;

private:
    struct Directory
    {
        std::vector<core::ListedFile> Files;
        std::vector<core::ListedDirectory> Directories;
    };

    Directory& Ensure(const std::string& path);

    mutable std::mutex m_mutex;
    std::map<std::string, Directory> m_directories;
    std::map<std::string, core::FileSystemError::Kind> m_failures;
    std::map<std::string, std::function<void()>> m_throwers;
    mutable std::vector<std::string> m_listed;
};

} // namespace harkel::test
