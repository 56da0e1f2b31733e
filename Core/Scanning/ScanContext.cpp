/*
 * Keeps the shared counts that decide when a scan's queue closes, and reports progress. Enqueue
 * and EnqueueRange raise Pending and Release lowers it, so follow-up items must be queued before
 * the item that led to them is released, or the queue could complete too early.
 */
#include "Core/Scanning/ScanContext.h"

#include "Core/Scanning/ScanWorker.h"

namespace harkel::core {

// Root and ExcludedPaths read the members, as the parameters are moved from by then; the members'
// declaration order matters.
ScanContext::ScanContext(std::string rootPath, std::shared_ptr<const IFileSystem> fileSystem,
                         ScanOptions options, std::optional<std::int64_t> rootVolumeId)
    : RootPath(std::move(rootPath)), FileSystem(std::move(fileSystem)), Options(std::move(options)),
      RootVolumeId(rootVolumeId), Root(std::make_shared<DirectoryNode>(RootPath, nullptr)),
      ExcludedPaths(Options.ExcludedMountPaths.begin(), Options.ExcludedMountPaths.end())
{}

ScanContext::~ScanContext() = default;

void ScanContext::Enqueue(WorkItem item)
{
    Pending.fetch_add(1, std::memory_order_seq_cst);
    Queue.Push(std::move(item));
}

void ScanContext::EnqueueRange(std::vector<WorkItem>&& items)
{
    if (items.empty())
        return;
    Pending.fetch_add(static_cast<std::int32_t>(items.size()), std::memory_order_seq_cst);
    Queue.PushRange(std::move(items));
}

void ScanContext::Release()
{
    Busy.fetch_sub(1, std::memory_order_seq_cst);
    // fetch_sub returns the old value, so 1 means that no item is left.
    if (Pending.fetch_sub(1, std::memory_order_seq_cst) == 1)
        Queue.Complete();
}

void ScanContext::EmitProgress()
{
    if (!ProgressChanged.HasSubscribers())
        return;
    // The values are read one after another while workers run, so they may not match exactly.
    ScanProgress progress;
    progress.TotalBytes = Root->TotalBytes();
    progress.TotalItems = Root->TotalItems();
    progress.DirectoriesPending = Pending.load(std::memory_order_acquire);
    progress.WorkersBusy = Busy.load(std::memory_order_acquire);
    progress.IssueCount = Issues.Count();
    progress.HasPermissionDenied = Issues.HasPermissionDenied();
    ProgressChanged.Raise(progress);
}

} // namespace harkel::core
