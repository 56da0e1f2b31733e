#pragma once

#include "Core/Model/DirectoryNode.h"
#include "Core/Model/ScanIssues.h"
#include "Core/Model/ScanProgress.h"
#include "Core/Platform/AsyncResult.h"
#include "Core/Platform/Event.h"
#include "Core/Scanning/IFileSystem.h"
#include "Core/Scanning/ScanOptions.h"
#include "Core/Scanning/ScanResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace harkel::core {

struct ScanContext;

// One scan of one root directory through one file system.
//
// RunAsync starts EffectiveWorkerCount worker threads ("Harkel scan <i>", below-normal priority)
// that take directories from one queue, list them into the size tree and queue their
// subdirectories, and one supervising thread that raises ProgressChanged
// ScanOptions::ProgressInterval (250 ms) after the start and then as long after each report ended,
// waits for the workers, makes the final report and completes the result. Nothing is reported while
// nobody subscribes, and nothing periodic after a stop.
//
// Thread contract: construct, subscribe and call RunAsync on any one thread (the UI thread);
// RunAsync does not block. ProgressChanged is raised on the supervising thread, one report at a
// time; the result completes there too, so continuations must hand work to their own thread.
// Root, Issues and the tree stay readable during and after the scan.
//
// Ownership: the session owns its threads. Destroying it stops the scan and waits for the
// workers, each of which ends after the directory it is listing; from a thread of the scan
// itself (a completion continuation, a progress or Updated handler) it does not wait for itself,
// and the threads end on their own. Anything holding Root keeps the whole tree alive.
//
// Cancellation: stopping the token ends each worker at its next wait or before its next item;
// queued directories stay Pending and DirectoriesPending keeps counting them, and the result
// is Cancelled. An unexpected error of a worker, or of a progress handler, fails the result with
// that error once every worker has ended.
class ScanSession
{
    std::shared_ptr<ScanContext> m_context; // first: ProgressChanged refers into it

public:
    // Starts nothing and checks nothing. No options: ScanOptions::Default(). rootVolumeId is the
    // root's VolumeIdResolver::Resolve result; it anchors the boundary and hard-link rules.
    ScanSession(std::string rootPath, std::shared_ptr<const IFileSystem> fileSystem,
                std::optional<ScanOptions> options = std::nullopt,
                std::optional<std::int64_t> rootVolumeId = std::nullopt);
    ~ScanSession();
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    const std::string& RootPath() const;
    const ScanOptions& Options() const;
    const std::shared_ptr<DirectoryNode>& Root() const;
    ScanIssues& Issues();
    const ScanIssues& Issues() const;

    // Subscribe and unsubscribe from any thread.
    Event<const ScanProgress&>& ProgressChanged;

    // Starts one thread of the scan running work, or throws std::system_error when the system
    // refuses it. The default starts a std::jthread; tests refuse a start of their choosing.
    using ThreadStarter = std::function<std::jthread(std::function<void()> work)>;
    // Call before RunAsync, which calls it on the caller's thread for every thread it starts.
    void SetThreadStarter(ThreadStarter start);

    // Runs the scan once; a second call throws std::logic_error. A thread the system refuses to
    // start fails the run (std::system_error naming the thread and the reason); it does not
    // throw here.
    AsyncResult<ScanResult> RunAsync(std::stop_token token);

private:
    std::jthread m_supervisor;
    bool m_started = false;
};

} // namespace harkel::core
