#pragma once

#include "Core/Model/DirectoryNode.h"
#include "Core/Model/ScanIssues.h"
#include "Core/Model/ScanProgress.h"
#include "Core/Platform/Event.h"
#include "Core/Scanning/HardlinkTracker.h"
#include "Core/Scanning/IFileSystem.h"
#include "Core/Scanning/ScanOptions.h"
#include "Core/Scanning/WorkQueue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

namespace harkel::core {

class ScanWorker;

// Everything one scan's session, worker threads and supervising thread share.
//
// Ownership: held jointly by the ScanSession and its supervising thread, so it outlives whichever
// lets go last (the session may be destroyed by a continuation running on the supervising
// thread). Worker threads borrow it; the supervising thread joins them before it lets go.
//
// Thread contract: the constants are set before any thread starts. Pending and Busy are atomic
// read-modify-writes with full ordering, read with acquire. Stop is requested by the caller's
// token (through CallerStop) or by the session's end. The worker bookkeeping (RunningWorkers) is
// guarded by Mutex; each WorkerErrors slot is written by its own worker and read after the join.
struct ScanContext
{
    ScanContext(std::string rootPath, std::shared_ptr<const IFileSystem> fileSystem,
                ScanOptions options, std::optional<std::int64_t> rootVolumeId);
    ~ScanContext();
    ScanContext(const ScanContext&) = delete;
    ScanContext& operator=(const ScanContext&) = delete;

    // Counts the item, then queues it, so no worker can release an item before it was counted.
    void Enqueue(WorkItem item);
    void EnqueueRange(std::vector<WorkItem>&& items);

    // One taken item is done (or failed): the busy and pending counts go down; the worker that
    // brings pending to 0 completes the queue, which ends every worker.
    void Release();

    // Raises ProgressChanged on the calling thread; reads nothing when nobody listens.
    void EmitProgress();

    // The path is one of the options' excluded paths (byte for byte).
    bool IsExcluded(std::string_view path) const
    {
        return !ExcludedPaths.empty() && ExcludedPaths.contains(path);
    }

    const std::string RootPath;
    const std::shared_ptr<const IFileSystem> FileSystem;
    const ScanOptions Options;
    const std::optional<std::int64_t> RootVolumeId;
    const std::shared_ptr<DirectoryNode> Root;
    const std::unordered_set<std::string_view> ExcludedPaths; // views of Options' paths

    ScanIssues Issues;
    HardlinkTracker Hardlinks;
    WorkQueue Queue;
    std::atomic<std::int32_t> Pending{0}; // queued and not finished, those being listed included
    std::atomic<std::int32_t> Busy{0};    // workers inside ScanWorker::Process
    Event<const ScanProgress&> ProgressChanged;

    std::stop_source Stop;
    struct StopRelay
    {
        std::stop_source* Target;
        void operator()() const noexcept { Target->request_stop(); }
    };
    std::optional<std::stop_callback<StopRelay>> CallerStop; // the caller's token → Stop

    std::unique_ptr<ScanWorker> Worker;
    std::function<std::jthread(std::function<void()>)> StartThread; // empty: a std::jthread
    std::vector<std::jthread> Workers;            // started by RunAsync, joined by the supervisor
    std::vector<std::exception_ptr> WorkerErrors; // one slot per worker
    std::exception_ptr
        StartFailure; // a thread the system refused; set before the supervisor starts

    std::mutex Mutex;
    std::condition_variable_any WorkersEnded;
    std::int32_t RunningWorkers = 0; // guarded by Mutex
};

} // namespace harkel::core
