/*
 * Stores the entries of one directory and passes them on, either as a whole or one by one.
 * ListingBuilder gathers entries from a sink's calls and moves them into a DirectoryListing;
 * HandTo goes the other way and replays a listing into a sink. Files come from the shared list
 * when one is set, else from the listing's own vector.
 */
#include "Core/Scanning/DirectoryListing.h"

#include "Core/Scanning/IFileSystem.h"

namespace harkel::core {

DirectoryListing::DirectoryListing(std::vector<ListedFile> files,
                                   std::vector<ListedDirectory> directories)
    : m_ownFiles(std::move(files)), m_directories(std::move(directories))
{}

// With a null pointer the listing falls back to its own file vector, which is empty here.
DirectoryListing::DirectoryListing(std::shared_ptr<const std::vector<ListedFile>> sharedFiles,
                                   std::vector<ListedDirectory> directories)
    : m_sharedFiles(std::move(sharedFiles)), m_directories(std::move(directories))
{}

const std::vector<ListedFile>& DirectoryListing::Files() const
{
    return m_sharedFiles ? *m_sharedFiles : m_ownFiles;
}

std::vector<ListedFile> DirectoryListing::TakeFiles()
{
    // The shared list is const and may have other readers, so it can only be copied.
    if (m_sharedFiles)
        return *m_sharedFiles;
    // A member is not moved on return by itself, hence the explicit move. Files() has nothing left
    // to give afterwards.
    return std::move(m_ownFiles);
}

const DirectoryListing& DirectoryListing::Empty()
{
    static const DirectoryListing empty;
    return empty;
}

void ListingBuilder::AddFile(std::string_view name, std::int64_t sizeBytes,
                             std::optional<std::int64_t> fileId, Ticks lastModified)
{
    // Copies the name, since the view ends with the call.
    m_files.push_back(ListedFile{std::string(name), sizeBytes, fileId, lastModified});
}

void ListingBuilder::AddDirectory(std::string_view name, bool isSymlink,
                                  std::optional<std::int64_t> volumeId,
                                  std::optional<std::int64_t> fileId, bool isMountPoint)
{
    m_directories.push_back(
        ListedDirectory{std::string(name), isSymlink, volumeId, fileId, isMountPoint});
}

// Moves the gathered entries out, so call it once, after the last entry was added.
DirectoryListing ListingBuilder::Take()
{
    return DirectoryListing(std::move(m_files), std::move(m_directories));
}

// Reads the whole listing before the sink gets its first entry; the expected directory plays no
// part here.
void IFileSystem::ListInto(const std::string& absolutePath,
                           const std::optional<ExpectedDirectory>& expected,
                           ListingSink& sink) const
{
    (void)expected;
    List(absolutePath).HandTo(sink);
}

void DirectoryListing::HandTo(ListingSink& sink) const
{
    for (const ListedFile& file : Files())
        sink.AddFile(file.Name, file.SizeBytes, file.FileId, file.LastModified);
    for (const ListedDirectory& directory : Directories())
        sink.AddDirectory(directory.Name, directory.IsSymlink, directory.VolumeId, directory.FileId,
                          directory.IsMountPoint);
}

} // namespace harkel::core
