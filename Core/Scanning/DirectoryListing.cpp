#include "Core/Scanning/DirectoryListing.h"

namespace harkel::core {

DirectoryListing::DirectoryListing(std::vector<ListedFile> files,
                                   std::vector<ListedDirectory> directories)
    : m_ownFiles(std::move(files)), m_directories(std::move(directories))
{
}

DirectoryListing::DirectoryListing(std::shared_ptr<const std::vector<ListedFile>> sharedFiles,
                                   std::vector<ListedDirectory> directories)
    : m_sharedFiles(std::move(sharedFiles)), m_directories(std::move(directories))
{
}

const std::vector<ListedFile>& DirectoryListing::Files() const
{
    return m_sharedFiles ? *m_sharedFiles : m_ownFiles;
}

std::vector<ListedFile> DirectoryListing::TakeFiles()
{
    if (m_sharedFiles)
        return *m_sharedFiles;
    return std::move(m_ownFiles);
}

const DirectoryListing& DirectoryListing::Empty()
{
    static const DirectoryListing empty;
    return empty;
}

} // namespace harkel::core
