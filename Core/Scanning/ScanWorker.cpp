#include "Core/Scanning/ScanWorker.h"

#include "Core/Model/DirectoryNode.h"
#include "Core/Platform/OperationCanceled.h"
#include "Core/Scanning/ScanContext.h"

namespace harkel::core {
namespace {

std::string JoinPath(const std::string& parent, const std::string& name)
{
    std::string path;
    path.reserve(parent.size() + 1 + name.size());
    path += parent;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

} // namespace

void ScanWorker::Run(std::stop_token token)
{
    for (;;) {
        std::optional<WorkItem> item = m_context.Queue.Pop(token);
        if (!item)
            return;
        // A stop that came while the item was taken drops it; the pending count keeps it.
        if (token.stop_requested())
            throw OperationCanceled();
        m_context.Busy.fetch_add(1, std::memory_order_seq_cst);
        try {
            Process(*item);
        } catch (...) {
            m_context.Release();
            throw;
        }
        m_context.Release();
    }
}

void ScanWorker::Process(const WorkItem& item)
{
    DirectoryNode& node = *item.Node;
    node.SetState(ScanState::Scanning);

    DirectoryListing listing;
    try {
        listing = m_context.FileSystem->List(item.AbsolutePath);
    } catch (const FileSystemError& error) {
        const bool denied = error.ErrorKind() == FileSystemError::Kind::AccessDenied;
        m_context.Issues.RecordInaccessible(item.AbsolutePath, denied);
        node.RecordIssue(item.AbsolutePath, denied);
        node.SetState(ScanState::Error);
        return;
    }

    AddFiles(item, listing);
    QueueSubdirectories(item, listing);
    node.SetState(ScanState::Complete);
}

void ScanWorker::AddFiles(const WorkItem& item, DirectoryListing& listing)
{
    std::vector<ListedFile> listed = listing.TakeFiles();
    if (listed.empty())
        return;

    // Every listed file is stored; only files with bytes count, and a hard-linked file only at
    // its first name met in this scan.
    std::vector<FileEntry> entries;
    entries.reserve(listed.size());
    std::vector<std::size_t> uncounted;
    std::int64_t bytes = 0;
    std::int64_t items = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        ListedFile& file = listed[i];
        entries.push_back(FileEntry{std::move(file.Name), file.SizeBytes, file.LastModified});
        if (file.FileId && item.VolumeId &&
            !m_context.Hardlinks.TryAdd(*item.VolumeId, *file.FileId)) {
            uncounted.push_back(i);
            continue;
        }
        if (file.SizeBytes > 0) {
            bytes += file.SizeBytes;
            ++items;
        }
    }
    item.Node->AddFiles(std::move(entries), uncounted);
    if (bytes != 0 || items != 0)
        item.Node->Accumulate(bytes, items);
}

void ScanWorker::QueueSubdirectories(const WorkItem& item, const DirectoryListing& listing)
{
    const auto& directories = listing.Directories();
    if (directories.empty())
        return;
    const ScanOptions& options = m_context.Options;

    // Following links, every item knows the directories on its path, so a link (or anything
    // else) leading back to one of them is not entered again. The root learns its own identity
    // here, off the caller's thread.
    std::shared_ptr<const AncestorChain> ancestors = item.Ancestors;
    if (options.FollowSymlinks && !ancestors && item.Node->Parent() == nullptr) {
        if (auto identity = m_context.FileSystem->Identify(item.AbsolutePath))
            ancestors = std::make_shared<const AncestorChain>(AncestorChain{*identity, nullptr});
    }

    std::vector<std::string> names;
    std::vector<WorkItem> children;
    names.reserve(directories.size());
    children.reserve(directories.size());
    for (const ListedDirectory& directory : directories) {
        if (directory.IsSymlink && !options.FollowSymlinks)
            continue;
        std::string childPath = JoinPath(item.AbsolutePath, directory.Name);
        if (directory.VolumeId && item.VolumeId && *directory.VolumeId != *item.VolumeId) {
            if (!options.CrossFilesystemBoundaries || options.IsExcludedMountPath(childPath))
                continue;
        }
        std::shared_ptr<const AncestorChain> chain = ancestors;
        if (options.FollowSymlinks && directory.VolumeId && directory.FileId) {
            const DirectoryIdentity identity{*directory.VolumeId, *directory.FileId};
            if (ancestors && ancestors->Contains(identity))
                continue;
            chain = std::make_shared<const AncestorChain>(AncestorChain{identity, ancestors});
        }
        names.push_back(directory.Name);
        children.push_back(WorkItem{std::move(childPath), nullptr,
                                    directory.VolumeId ? directory.VolumeId : item.VolumeId,
                                    std::move(chain)});
    }
    if (children.empty())
        return;

    const std::vector<DirectoryNode*> nodes = item.Node->GetOrAddSubdirectories(std::move(names));
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i].Node = nodes[i];
    m_context.EnqueueRange(std::move(children));
}

} // namespace harkel::core
