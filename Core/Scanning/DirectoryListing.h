#pragma once

#include "Core/Model/Ticks.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harkel::core {

// A file of one directory listing.
struct ListedFile
{
    std::string Name;                   // the entry's name bytes
    std::int64_t SizeBytes = 0;         // bytes occupied on disk (or the plan's size)
    std::optional<std::int64_t> FileId; // inode number, only when the file has 2+ hard links
    Ticks LastModified = 0;             // UTC

    bool operator==(const ListedFile&) const = default;
};

// A subdirectory of one directory listing (a symbolic link to a directory included).
struct ListedDirectory
{
    std::string Name;
    bool IsSymlink = false;
    std::optional<std::int64_t> VolumeId; // device id of the directory the entry leads to
    // Inode number of the directory the entry leads to, when known: with VolumeId it tells a
    // scan that follows links whether the directory is already on its path.
    std::optional<std::int64_t> FileId = std::nullopt;
    // The directory lies on another mount than the listed one (another file system, or a bind
    // mount of the same one), as far as the file system can tell; another VolumeId tells it too.
    bool IsMountPoint = false;

    bool operator==(const ListedDirectory&) const = default;
};

// Receives the entries of one directory listing as they are read, in listing order. The names
// are valid only during the call.
class ListingSink
{
public:
    virtual void AddFile(std::string_view name, std::int64_t sizeBytes,
                         std::optional<std::int64_t> fileId, Ticks lastModified) = 0;
    virtual void AddDirectory(std::string_view name, bool isSymlink,
                              std::optional<std::int64_t> volumeId,
                              std::optional<std::int64_t> fileId, bool isMountPoint) = 0;

protected:
    ~ListingSink() = default;
};

class DirectoryListing;

// A sink that builds a DirectoryListing of what it receives.
class ListingBuilder final : public ListingSink
{
public:
    void AddFile(std::string_view name, std::int64_t sizeBytes, std::optional<std::int64_t> fileId,
                 Ticks lastModified) override;
    void AddDirectory(std::string_view name, bool isSymlink, std::optional<std::int64_t> volumeId,
                      std::optional<std::int64_t> fileId, bool isMountPoint) override;

    DirectoryListing Take();

private:
    std::vector<ListedFile> m_files;
    std::vector<ListedDirectory> m_directories;
};

// The immediate entries of one listed directory, in the order the listing produced them.
// Immutable once built. The files may be shared with their source (the plan file system hands
// out its own lists), so readers copy what they keep; a listing built from moved vectors is the
// sole owner and can be taken apart with TakeFiles.
class DirectoryListing
{
public:
    DirectoryListing() = default;
    DirectoryListing(std::vector<ListedFile> files, std::vector<ListedDirectory> directories);
    DirectoryListing(std::shared_ptr<const std::vector<ListedFile>> sharedFiles,
                     std::vector<ListedDirectory> directories);

    const std::vector<ListedFile>& Files() const;
    const std::vector<ListedDirectory>& Directories() const { return m_directories; }

    // Hands every entry to the sink, the files first, in listing order.
    void HandTo(ListingSink& sink) const;

    // The files by value: moved out when this listing owns them alone, else copied.
    std::vector<ListedFile> TakeFiles();

    // One shared listing with no entries.
    static const DirectoryListing& Empty();

private:
    std::vector<ListedFile> m_ownFiles;
    std::shared_ptr<const std::vector<ListedFile>> m_sharedFiles; // set when shared
    std::vector<ListedDirectory> m_directories;
};

} // namespace harkel::core
