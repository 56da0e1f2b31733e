#include "Core/Scanning/ScanSession.h"

#include "Core/Platform/CurrentThread.h"
#include "Core/Platform/OperationCanceled.h"
#include "Core/Scanning/ScanContext.h"
#include "Core/Scanning/ScanWorker.h"

#include <chrono>
#include <stdexcept>
#include <system_error>

namespace harkel::core {
namespace {

using Clock = std::chrono::steady_clock;

// The scan whose worker or supervising thread this is, if any: a session destroyed from one of
// its own threads must not wait for itself.
thread_local const ScanContext* t_currentScan = nullptr;

bool IsCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceled&) {
        return true;
    } catch (...) {
        return false;
    }
}

void RunWorker(ScanContext& context, std::size_t index)
{
    t_currentScan = &context;
    CurrentThread::SetName("Harkel scan " + std::to_string(index));
    CurrentThread::LowerPriority();
    try {
        context.Worker->Run(context.Stop.get_token());
    } catch (...) {
        context.WorkerErrors[index] = std::current_exception();
    }
    {
        std::lock_guard lock(context.Mutex);
        --context.RunningWorkers;
    }
    context.WorkersEnded.notify_all();
}

// Reports progress until every worker has ended; returns an error of a progress handler.
std::exception_ptr ReportUntilWorkersEnd(ScanContext& context)
{
    const std::stop_token stop = context.Stop.get_token();
    const auto workersEnded = [&] { return context.RunningWorkers == 0; };
    std::exception_ptr handlerError;
    bool reporting = true;
    const auto interval = context.Options.ProgressInterval;
    auto due = Clock::now() + interval;
    std::unique_lock lock(context.Mutex);
    while (!workersEnded()) {
        if (!reporting || stop.stop_requested()) {
            context.WorkersEnded.wait(lock, workersEnded);
            break;
        }
        // Cut short by a stop, which ends the periodic reports at once.
        if (context.WorkersEnded.wait_until(lock, stop, due, workersEnded) ||
            stop.stop_requested() || Clock::now() < due)
            continue;
        lock.unlock();
        try {
            context.EmitProgress();
        } catch (const OperationCanceled&) {
            reporting = false;
        } catch (...) {
            handlerError = std::current_exception();
            reporting = false;
        }
        lock.lock();
        due = Clock::now() + interval; // counted from the end of the report
    }
    return handlerError;
}

void Supervise(std::shared_ptr<ScanContext> owner, AsyncResultSource<ScanResult> completion,
               Clock::time_point started)
{
    ScanContext& context = *owner;
    t_currentScan = &context;
    CurrentThread::SetName("Harkel scan end");

    const std::exception_ptr progressError = ReportUntilWorkersEnd(context);
    for (std::jthread& worker : context.Workers)
        worker.join();
    context.CallerStop.reset();
    if (context.StartFailure) {
        completion.SetException(context.StartFailure);
        return;
    }

    // The first worker to fail, in worker order, decides; a stop makes its cancellation a
    // Cancelled scan, anything else fails the run.
    ScanState finalState = ScanState::Complete;
    std::exception_ptr workerError;
    for (const std::exception_ptr& error : context.WorkerErrors) {
        if (!error)
            continue;
        if (IsCancellation(error) && context.Stop.stop_requested())
            finalState = ScanState::Cancelled;
        else
            workerError = error;
        break;
    }
    if (progressError) {
        completion.SetException(progressError);
        return;
    }
    if (workerError) {
        completion.SetException(workerError);
        return;
    }
    try {
        context.EmitProgress();
    } catch (...) {
        completion.SetException(std::current_exception());
        return;
    }
    ScanResult result{context.Root, finalState, Clock::now() - started, context.Issues.Count(),
                      context.Issues.HasPermissionDenied()};
    // Last act of this thread: the continuation may destroy the session.
    completion.SetValue(std::move(result));
}

} // namespace

ScanSession::ScanSession(std::string rootPath, std::shared_ptr<const IFileSystem> fileSystem,
                         std::optional<ScanOptions> options,
                         std::optional<std::int64_t> rootVolumeId)
    : m_context(std::make_shared<ScanContext>(
          std::move(rootPath), std::move(fileSystem),
          options ? std::move(*options) : ScanOptions::Default(), rootVolumeId)),
      ProgressChanged(m_context->ProgressChanged)
{
    m_context->Worker = std::make_unique<ScanWorker>(*m_context);
}

ScanSession::~ScanSession()
{
    m_context->Stop.request_stop();
    if (!m_supervisor.joinable())
        return;
    if (t_currentScan == m_context.get())
        m_supervisor.detach(); // it holds the context and ends on its own
    else
        m_supervisor.join();
}

const std::string& ScanSession::RootPath() const
{
    return m_context->RootPath;
}

const ScanOptions& ScanSession::Options() const
{
    return m_context->Options;
}

const std::shared_ptr<DirectoryNode>& ScanSession::Root() const
{
    return m_context->Root;
}

ScanIssues& ScanSession::Issues()
{
    return m_context->Issues;
}

const ScanIssues& ScanSession::Issues() const
{
    return m_context->Issues;
}

void ScanSession::SetThreadStarter(ThreadStarter start)
{
    m_context->StartThread = std::move(start);
}

AsyncResult<ScanResult> ScanSession::RunAsync(std::stop_token token)
{
    if (m_started)
        throw std::logic_error("A scan session runs only once.");
    m_started = true;
    const auto started = Clock::now();
    ScanContext& context = *m_context;

    context.Enqueue(WorkItem{context.RootPath, context.Root.get(), context.RootVolumeId, nullptr});
    const auto workerCount = static_cast<std::size_t>(context.Options.EffectiveWorkerCount());
    context.WorkerErrors.resize(workerCount);
    context.RunningWorkers = static_cast<std::int32_t>(workerCount);
    // An already stopped token relays at once: every worker then ends at its first wait.
    context.CallerStop.emplace(std::move(token), ScanContext::StopRelay{&context.Stop});
    const auto startThread = [&context](std::function<void()> work) {
        return context.StartThread ? context.StartThread(std::move(work))
                                   : std::jthread(std::move(work));
    };

    // A thread the system refuses (a process limit, no memory for its stack) fails the run with
    // the reason; the workers that did start are stopped, and the supervisor, if it starts,
    // waits for them and reports the failure.
    context.Workers.reserve(workerCount);
    try {
        for (std::size_t i = 0; i < workerCount; ++i)
            context.Workers.push_back(startThread([&context, i] { RunWorker(context, i); }));
    } catch (const std::system_error& e) {
        context.StartFailure = std::make_exception_ptr(
            std::system_error(e.code(), "Couldn't start scan worker thread " +
                                            std::to_string(context.Workers.size())));
        context.Stop.request_stop();
        std::lock_guard lock(context.Mutex);
        context.RunningWorkers -= static_cast<std::int32_t>(workerCount - context.Workers.size());
    }

    AsyncResultSource<ScanResult> completion;
    try {
        m_supervisor = startThread([owner = m_context, completion, started]() mutable {
            Supervise(std::move(owner), std::move(completion), started);
        });
    } catch (const std::system_error& e) {
        if (!context.StartFailure)
            context.StartFailure = std::make_exception_ptr(
                std::system_error(e.code(), "Couldn't start the scan's supervising thread"));
        // With no supervisor the workers are joined here; stopped, each ends after the
        // directory it is listing.
        context.Stop.request_stop();
        context.Workers.clear();
        completion.SetException(context.StartFailure);
    }
    return completion.Result();
}

} // namespace harkel::core
