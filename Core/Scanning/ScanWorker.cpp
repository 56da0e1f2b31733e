#include "Core/Scanning/ScanWorker.h"

#include "Core/Model/DirectoryNode.h"
#include "Core/Platform/OperationCanceled.h"
#include "Core/Scanning/ScanContext.h"

#include <cstring>
#include <limits>
#include <vector>

namespace harkel::core {

struct ScanWorker::Scratch
{
    std::vector<std::pair<std::size_t, std::int64_t>> Linked; // files with 2+ links: position, id
    std::vector<ListedDirectory> Directories;
    std::vector<std::string_view> Names; // point into Directories
    std::vector<WorkItem> Children;
    std::vector<DirectoryNode*> Nodes;
};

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

// Lists straight into the tree: file records are written where the node will keep them (the
// bottom of this worker's arena block, growing in place, with long names at its top), so a
// listing makes no copy of its files. Subdirectories and the hard-link candidates go to the
// thread's scratch vectors.
class NodeListingSink final : public ListingSink
{
public:
    NodeListingSink(TreeArena::Cursor& cursor, ScanWorker::Scratch& scratch)
        : m_cursor(cursor), m_scratch(scratch),
          m_files(reinterpret_cast<StoredFile*>(cursor.Bottom()))
    {
        m_scratch.Directories.clear();
        m_scratch.Linked.clear();
    }

    void AddFile(std::string_view name, std::int64_t sizeBytes, std::optional<std::int64_t> fileId,
                 Ticks lastModified) override
    {
        const std::size_t nameBytes = name.size() > StoredFile::InlineLength ? name.size() : 0;
        const std::size_t needed = (m_count + 1) * sizeof(StoredFile) + nameBytes;
        if (m_cursor.Room() < needed)
            m_files = reinterpret_cast<StoredFile*>(
                m_cursor.Renew(needed * 2, m_count * sizeof(StoredFile)));
        if (nameBytes > 0) {
            char* const stored = m_cursor.AllocateBytes(nameBytes);
            std::memcpy(stored, name.data(), nameBytes);
            name = {stored, nameBytes};
        }
        new (m_files + m_count) StoredFile(name, sizeBytes, lastModified);
        if (fileId)
            m_scratch.Linked.push_back({m_count, *fileId});
        ++m_count;
    }

    void AddDirectory(std::string_view name, bool isSymlink, std::optional<std::int64_t> volumeId,
                      std::optional<std::int64_t> fileId, bool isMountPoint) override
    {
        m_scratch.Directories.push_back(
            ListedDirectory{std::string(name), isSymlink, volumeId, fileId, isMountPoint});
    }

    // The records listed, now kept where they lie.
    std::span<StoredFile> Commit()
    {
        m_cursor.Commit(reinterpret_cast<std::byte*>(m_files + m_count));
        return {m_files, m_count};
    }

private:
    TreeArena::Cursor& m_cursor;
    ScanWorker::Scratch& m_scratch;
    StoredFile* m_files;
    std::size_t m_count = 0;
};

} // namespace

void ScanWorker::Run(std::stop_token token)
{
    TreeArena::Cursor cursor(m_context.Root->Arena());
    Scratch scratch;
    for (;;) {
        std::optional<WorkItem> item = m_context.Queue.Pop(token);
        if (!item)
            return;
        // A stop that came while the item was taken drops it; the pending count keeps it.
        if (token.stop_requested())
            throw OperationCanceled();
        m_context.Busy.fetch_add(1, std::memory_order_seq_cst);
        try {
            Process(*item, cursor, scratch);
        } catch (...) {
            m_context.Release();
            throw;
        }
        m_context.Release();
    }
}

void ScanWorker::Process(const WorkItem& item, TreeArena::Cursor& cursor, Scratch& scratch)
{
    DirectoryNode& node = *item.Node;
    node.SetState(ScanState::Scanning);

    // Records of a listing that fails are left where they lie, uncommitted: the next listing
    // writes over them.
    NodeListingSink sink(cursor, scratch);
    // The root is opened by its path, links in it followed: the folder listed there is recorded,
    // so that a delete can check later that the path still leads to it. The listing must be of
    // the folder identified here.
    std::optional<ExpectedDirectory> expected = item.Expected;
    const bool isRoot = node.Parent() == nullptr;
    if (isRoot && !expected) {
        if (const auto identity = m_context.FileSystem->Identify(item.AbsolutePath))
            expected = ExpectedDirectory{identity, true};
    }
    try {
        m_context.FileSystem->ListInto(item.AbsolutePath, expected, sink);
    } catch (const FileSystemError& error) {
        const bool denied = error.ErrorKind() == FileSystemError::Kind::AccessDenied;
        m_context.Issues.RecordInaccessible(item.AbsolutePath, denied);
        node.RecordIssue(item.AbsolutePath, denied);
        node.SetState(ScanState::Error);
        return;
    }

    if (isRoot && expected && expected->Identity)
        node.SetListedRootIdentity(*expected->Identity);

    const std::span<StoredFile> files = sink.Commit();
    if (!files.empty()) {
        // Every listed file is stored; only files with bytes count, and a hard-linked file only
        // at its first name met in this scan.
        std::vector<std::size_t> uncounted;
        if (item.VolumeId) {
            for (const auto& [index, fileId] : scratch.Linked) {
                if (!m_context.Hardlinks.TryAdd(*item.VolumeId, fileId))
                    uncounted.push_back(index);
            }
        }
        std::int64_t bytes = 0;
        std::int64_t items = 0;
        auto next = uncounted.begin();
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (next != uncounted.end() && *next == i) {
                ++next;
                continue;
            }
            if (files[i].SizeBytes > 0) {
                // A plan's sizes can add up past the largest value: the sum stays there.
                if (__builtin_add_overflow(bytes, files[i].SizeBytes, &bytes))
                    bytes = std::numeric_limits<std::int64_t>::max();
                ++items;
            }
        }
        node.AddListedFiles(files, uncounted, cursor);
        if (bytes != 0 || items != 0)
            node.Accumulate(bytes, items);
    }
    QueueSubdirectories(item, cursor, scratch);
    node.SetState(ScanState::Complete);
}

void ScanWorker::QueueSubdirectories(const WorkItem& item, TreeArena::Cursor& cursor,
                                     Scratch& scratch)
{
    const std::vector<ListedDirectory>& directories = scratch.Directories;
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

    std::vector<std::string_view>& names = scratch.Names;
    std::vector<WorkItem>& children = scratch.Children;
    names.clear();
    children.clear();
    for (const ListedDirectory& directory : directories) {
        if (directory.IsSymlink && !options.FollowSymlinks)
            continue;
        std::string childPath = JoinPath(item.AbsolutePath, directory.Name);
        // An excluded path is left out wherever it lies, also on the device of its parent (a bind
        // mount of the same file system).
        if (m_context.IsExcluded(childPath))
            continue;
        if (!options.CrossFilesystemBoundaries &&
            (directory.IsMountPoint ||
             (directory.VolumeId && item.VolumeId && *directory.VolumeId != *item.VolumeId)))
            continue;
        std::shared_ptr<const AncestorChain> chain = ancestors;
        if (options.FollowSymlinks && directory.VolumeId && directory.FileId) {
            const DirectoryIdentity identity{*directory.VolumeId, *directory.FileId};
            if (ancestors && ancestors->Contains(identity))
                continue;
            chain = std::make_shared<const AncestorChain>(AncestorChain{identity, ancestors});
        }
        ExpectedDirectory expected{std::nullopt, directory.IsSymlink};
        if (directory.VolumeId && directory.FileId)
            expected.Identity = DirectoryIdentity{*directory.VolumeId, *directory.FileId};
        names.push_back(directory.Name);
        children.push_back(WorkItem{std::move(childPath), nullptr,
                                    directory.VolumeId ? directory.VolumeId : item.VolumeId,
                                    std::move(chain), expected});
    }
    if (children.empty())
        return;

    item.Node->GetOrAddSubdirectories(names, scratch.Nodes, &cursor);
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i].Node = scratch.Nodes[i];
    m_context.EnqueueRange(std::move(children));
}

} // namespace harkel::core
