// MainWindowViewModel: opening, stopping and rescanning, drive statistics, the progress
// hand-off and the refresh step.
#include "Core/Model/DirectoryNode.h"
#include "Core/Model/ScanProgress.h"
#include "Core/Platform/DriveStatsResolver.h"
#include "Core/Scanning/IMountEnumerator.h"
#include "Core/Scanning/PlanFileSystem.h"
#include "Core/Scanning/ScanOptions.h"
#include "Core/Scanning/ScanSession.h"
#include "UI/Util/AwaitCore.h"
#include "UI/Util/BulkWorkThread.h"
#include "UI/Util/PoolJob.h"
#include "UI/ViewModels/IDialogService.h"
#include "UI/ViewModels/IFolderPicker.h"
#include "UI/ViewModels/MainWindowViewModel.h"
#include "UI/ViewModels/ScanIssuesBannerViewModel.h"
#include "UI/ViewModels/ScanProgressViewModel.h"
#include "UI/ViewModels/TreemapViewModel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>

namespace harkel::ui {
namespace {

// What the mount table alone tells OpenAsync about a folder: quick, as no file system is asked.
struct MountTableProbe
{
    std::vector<std::string> AutoExcluded;
    std::vector<core::MountInfo> UnsizedMounts; // real file systems below, without their sizes
};

// What OpenAsync learns about a folder by asking the file systems, which a dead network mount
// can hold up.
struct FolderProbe
{
    bool Answered = false;               // false: out of time
    std::vector<core::MountInfo> Mounts; // real file systems below, to ask about
    std::optional<std::int64_t> VolumeId;
    std::optional<DriveStats> Stats;
};

// The mounts worth asking about: those the scan can reach. A mount at or below an excluded path
// is never reached, and of a mount point mounted over several times only the last mount shows.
std::vector<core::MountInfo> ReachableMounts(std::vector<core::MountInfo> mounts,
                                             const std::vector<std::string>& excluded)
{
    std::vector<core::MountInfo> reachable;
    for (core::MountInfo& mount : mounts) {
        if (std::any_of(excluded.begin(), excluded.end(), [&](const std::string& top) {
                return MainWindowViewModel::IsInsideScanRoot(mount.Path, top);
            }))
            continue;
        // The list is sorted by path, keeping table order among equals: a later line is the
        // mount on top.
        if (!reachable.empty() && reachable.back().Path == mount.Path)
            reachable.back() = std::move(mount);
        else
            reachable.push_back(std::move(mount));
    }
    return reachable;
}

// Enumeration threads still running, the abandoned ones included. Never destroyed (trivially
// destructible), so a thread that comes back late touches live memory.
std::atomic<int> g_enumerationsRunning{0};

// The answer of work run on a thread of its own, or the fallback once the deadline has passed.
// A call stuck in the kernel (statvfs on a dead network mount) keeps only its own thread, never
// one of the pool; when it comes back, its answer is dropped. Work that throws counts as out of
// time.
template <typename T>
QCoro::Task<T> RunWithDeadline(std::function<T()> work, std::chrono::milliseconds deadline,
                               T fallback)
{
    core::AsyncResultSource<T> source;
    core::AsyncResult<T> answer = source.Result();
    try {
        g_enumerationsRunning.fetch_add(1, std::memory_order_relaxed);
        std::thread([work = std::move(work), source]() mutable {
            try {
                source.SetValue(work());
            } catch (...) {
                // Left to the deadline.
            }
            // Release: what the work did happens before a reader that sees the count drop.
            g_enumerationsRunning.fetch_sub(1, std::memory_order_release);
        }).detach();
    } catch (const std::system_error&) {
        g_enumerationsRunning.fetch_sub(1, std::memory_order_relaxed);
        co_return fallback; // no thread to be had: as if it had failed
    }
    // Whichever completes the result first wins; the other completion is ignored.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout,
                     [source, fallback]() mutable { source.SetValue(std::move(fallback)); });
    timer.start(deadline);
    co_return co_await AwaitCore(std::move(answer));
}

// Resumes the awaiting coroutine from the event loop, after everything posted before.
QCoro::Task<> NextEventLoopTurn()
{
    core::AsyncResultSource<void> turn;
    core::AsyncResult<void> turned = turn.Result();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [turn]() mutable { turn.SetValue(); }, Qt::QueuedConnection);
    co_await AwaitCore(std::move(turned));
}

// Lets a scan that is no longer shown go on the pool when this is its last owner: freeing its
// tree (millions of nodes) or the plan it read takes the UI thread tens of milliseconds, and its
// destructor joins its ended supervisor thread. Its run has ended or been told to stop, and its
// progress reaches this object no more.
void ReleaseOffThread(std::shared_ptr<core::ScanSession> session,
                      std::shared_ptr<core::DirectoryNode> root = nullptr)
{
    if ((!session || session.use_count() > 1) && (!root || root.use_count() > 1))
        return;
    PoolJob::Start([session = std::move(session), root = std::move(root)]() mutable {
        root.reset();
        session.reset();
    });
}

} // namespace

std::optional<std::string>
MainWindowViewModel::AbsolutePathWithoutTrailingSeparators(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    std::error_code error;
    std::string absolute = std::filesystem::absolute(path, error).lexically_normal().native();
    if (error)
        return std::nullopt;
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    return absolute;
}

std::optional<DriveStats> MainWindowViewModel::TryGetDriveStats(const std::string& folderPath)
{
    try {
        const std::optional<std::string> folder = AbsolutePathWithoutTrailingSeparators(folderPath);
        if (!folder)
            return std::nullopt;
        const auto space = core::DriveStatsResolver::ResolveRoot(*folder);
        if (!space)
            return std::nullopt;
        return DriveStats{space->UsedBytes, space->FreeBytes, space->TotalBytes};
    } catch (...) {
        return std::nullopt;
    }
}

core::ScanOptions MainWindowViewModel::BuildScanOptions(std::vector<std::string> exclusions) const
{
    core::ScanOptions options;
    options.ExcludedMountPaths = std::move(exclusions);
    options.FollowSymlinks = m_config.FollowSymlinks;
    options.CrossFilesystemBoundaries = m_config.CrossFilesystemBoundaries;
    if (m_config.WorkerCountOverride && *m_config.WorkerCountOverride > 0)
        options.WorkerCount = *m_config.WorkerCountOverride;
    return options;
}

void MainWindowViewModel::PushFreeSpaceToTreemap()
{
    m_treemap->SetDriveTotalBytes(m_driveTotalBytes);
    m_treemap->SetFreeSpaceBytes(m_freeSpaceVisible ? m_driveFreeBytes : std::nullopt);
}

QCoro::Task<> MainWindowViewModel::RefreshDriveStatsAsync()
{
    if (!m_driveStatsFromDisk || !m_scanRoot)
        co_return;
    QPointer<MainWindowViewModel> self(this);
    const std::uint64_t serial = m_currentSessionSerial;
    // Off the UI thread and bounded, as when the scan started: statvfs can hang.
    std::function<std::optional<DriveStats>()> read = [path = *m_scanRoot,
                                                       getDriveStats = m_platform.GetDriveStats] {
        return getDriveStats(path);
    };
    QCoro::Task<std::optional<DriveStats>> reading = RunWithDeadline(
        std::move(read), m_platform.EnumerationDeadline, std::optional<DriveStats>{});
    const std::optional<DriveStats> stats = co_await reading;
    // Unread, or another scan has started since: the figures stay as they are.
    if (!self || !stats || serial != m_currentSessionSerial)
        co_return;
    m_driveFreeBytes = stats->FreeBytes;
    m_driveTotalBytes = stats->TotalBytes;
    m_progress->SetDriveFreeBytes(m_driveFreeBytes);
    m_progress->SetDriveTotalBytes(m_driveTotalBytes);
    PushFreeSpaceToTreemap();
    if (m_rootNode)
        m_progress->NotifyTotalsChanged(m_rootNode->TotalBytes(), m_rootNode->TotalItems());
}

void MainWindowViewModel::RaiseScanCommandStates()
{
    m_stopCommand->RaiseCanExecuteChanged();
    m_rescanCommand->RaiseCanExecuteChanged();
}

void MainWindowViewModel::Stop()
{
    const std::shared_ptr<std::stop_source> source = std::exchange(m_scanCancellation, nullptr);
    RaiseScanCommandStates();
    if (source)
        source->request_stop();
}

QCoro::Task<> MainWindowViewModel::StopAsync()
{
    Stop();
    co_return;
}

QCoro::Task<> MainWindowViewModel::OpenAsync(std::string path,
                                             std::shared_ptr<const core::IFileSystem> fileSystem,
                                             std::optional<DriveStats> driveStats)
{
    QPointer<MainWindowViewModel> self(this);
    Stop();
    // Closing: no scan starts any more, nor a probe thread.
    if (m_stoppedForExit)
        co_return;

    // The mounts, the volume id and the statistics each touch the file system, which can hang
    // on a dead network mount: all on a thread of their own, for a bounded time. A failure
    // leaves its part empty. The mount table alone (the pseudo file systems, the mounts without
    // their sizes) is read apart, so a stuck file system costs the sizes only. A plan's
    // synthetic tree has nothing to do with this machine's mount table.
    const bool synthetic = dynamic_cast<const core::PlanFileSystem*>(fileSystem.get()) != nullptr;
    // Without crossing file systems the scan enters no mount: nothing to ask about.
    const bool askMounts = m_dialogs != nullptr && m_config.CrossFilesystemBoundaries;
    std::function<MountTableProbe()> readTable =
        [path, synthetic, askMounts, createEnumerator = m_platform.CreateMountEnumerator] {
            MountTableProbe table;
            if (synthetic)
                return table;
            try {
                const std::unique_ptr<core::IMountEnumerator> mounts = createEnumerator();
                table.AutoExcluded = mounts->EnumerateAutoExcludedUnder(path);
                if (askMounts)
                    table.UnsizedMounts = mounts->EnumerateUnderUnsized(path);
            } catch (...) {
                return MountTableProbe{};
            }
            return table;
        };
    std::function<FolderProbe()> probeFolder = [path, synthetic, askMounts, readStats = !driveStats,
                                                createEnumerator = m_platform.CreateMountEnumerator,
                                                resolveVolumeId = m_platform.ResolveVolumeId,
                                                getDriveStats = m_platform.GetDriveStats] {
        FolderProbe probe;
        probe.Answered = true;
        try {
            if (!synthetic && askMounts)
                probe.Mounts = createEnumerator()->EnumerateUnder(path);
        } catch (...) {
            probe.Mounts.clear();
        }
        try {
            probe.VolumeId = resolveVolumeId(path);
        } catch (...) {
        }
        if (readStats) {
            try {
                probe.Stats = getDriveStats(path);
            } catch (...) {
            }
        }
        return probe;
    };
    // Both start at once. Out of time: empty lists and no statistics, as for a failure.
    QCoro::Task<MountTableProbe> reading =
        RunWithDeadline(std::move(readTable), m_platform.MountTableDeadline, MountTableProbe{});
    QCoro::Task<FolderProbe> probing =
        RunWithDeadline(std::move(probeFolder), m_platform.EnumerationDeadline, FolderProbe{});
    MountTableProbe table = co_await reading;
    FolderProbe probe = co_await probing;
    if (!self || m_stoppedForExit)
        co_return;

    std::vector<std::string> exclusions = std::move(table.AutoExcluded);
    // Sizes that did not come in time: the table's mounts are asked about without them (a
    // network mount, the likely culprit, starts unchecked).
    std::vector<core::MountInfo> offered = ReachableMounts(
        probe.Answered ? std::move(probe.Mounts) : std::move(table.UnsizedMounts), exclusions);
    if (askMounts && !offered.empty()) {
        const std::shared_ptr<IDialogService> dialogs = m_dialogs;
        QCoro::Task<std::optional<std::vector<std::string>>> asking =
            dialogs->SelectMountsAsync(std::move(offered));
        const std::optional<std::vector<std::string>> unchecked = co_await asking;
        // Cancelled: the previous scan stays stopped and shown.
        if (!self || !unchecked || m_stoppedForExit)
            co_return;
        exclusions.insert(exclusions.end(), unchecked->begin(), unchecked->end());
    }

    m_scanRoot = path;
    auto cancellation = std::make_shared<std::stop_source>();
    m_scanCancellation = cancellation;
    RaiseScanCommandStates();
    UnsubscribeProgress();
    m_banner->ResetForNewScan();
    m_hasRefreshedThisScan = false;
    m_lastRefreshTick = 0;

    auto session = std::make_shared<core::ScanSession>(
        path, std::move(fileSystem), BuildScanOptions(std::move(exclusions)), probe.VolumeId);
    const core::ScanSession* const sessionId = session.get();
    const std::uint64_t serial = m_nextSessionSerial++;
    // A replaced session whose run goes on stays in m_runningSessions until its run ends.
    std::shared_ptr<core::ScanSession> replaced = std::exchange(m_currentSession, session);
    m_currentSessionSerial = serial;
    m_runningSessions.push_back({session, {}});
    // Raised on the session's own thread: only a post. The destructor joins every session
    // before this object goes, so the post never targets a dead receiver.
    m_progressToken =
        session->ProgressChanged.Subscribe([this, serial](const core::ScanProgress& r) {
            QMetaObject::invokeMethod(
                this, [this, serial, r] { OnProgress(serial, r); }, Qt::QueuedConnection);
        });

    NodePtr replacedRoot = m_rootNode;
    SetRootNode(session->Root());
    SetRootNodeViewModel(std::make_shared<DirectoryNodeViewModel>(session->Root()));
    m_history.Clear();
    SetSelectedNode(m_rootNodeViewModel);
    m_progress->NotifyIdle();
    ReleaseOffThread(std::move(replaced), std::move(replacedRoot));

    const std::optional<DriveStats> stats = driveStats ? driveStats : probe.Stats;
    m_progress->SetExpectedTotalBytes(stats && stats->UsedBytes > 0
                                          ? std::optional<std::int64_t>(stats->UsedBytes)
                                          : std::nullopt);
    m_driveFreeBytes = stats ? std::optional<std::int64_t>(stats->FreeBytes) : std::nullopt;
    m_driveTotalBytes = stats ? std::optional<std::int64_t>(stats->TotalBytes) : std::nullopt;
    m_driveStatsFromDisk = !driveStats && !synthetic;
    m_progress->SetDriveFreeBytes(m_driveFreeBytes);
    m_progress->SetDriveTotalBytes(m_driveTotalBytes);
    PushFreeSpaceToTreemap();

    std::exception_ptr failure;
    try {
        core::AsyncResult<core::ScanResult> run = session->RunAsync(cancellation->get_token());
        for (RunningScan& running : m_runningSessions)
            if (running.Session.get() == sessionId)
                running.Run = run;
        // This frame must not keep the session: only this object's destructor may end it last,
        // after which nothing of the scan calls back.
        session.reset();
        co_await AwaitCore(std::move(run));
        // The run posted its last report just before it ended. When the await continued at
        // once, because the run ended before it (or while it was being set up), that report
        // has not arrived yet: one more turn of the event loop lets it arrive first.
        QCoro::Task<> turn = NextEventLoopTurn();
        co_await turn;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    ReleaseEndedSession(sessionId);
    m_refreshDirty->store(true, std::memory_order_seq_cst);
    TickRefresh(true);
    // What the run's workers freed (listings, queues) and what the tree it replaced kept on the
    // heap go back to the system, so a rescan leaves the program no bigger.
    BulkWorkThread::ReturnFreeMemoryLater();
    if (m_currentSessionSerial == serial)
        m_progress->NotifyCompleted();
    if (m_scanCancellation == cancellation) {
        m_scanCancellation.reset();
        RaiseScanCommandStates();
    }
    cancellation.reset();
    if (failure)
        std::rethrow_exception(failure);
}

bool MainWindowViewModel::StopScansForExit(std::chrono::milliseconds budget)
{
    m_stoppedForExit = true;
    Stop();
    // Replaced runs were stopped when they were replaced. Each worker ends after the directory
    // it is listing; one stuck in a system call does not end at all.
    const auto deadline = std::chrono::steady_clock::now() + budget;
    bool ended = true;
    for (const RunningScan& scan : m_runningSessions) {
        if (!scan.Run.IsValid())
            continue;
        const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                                   std::chrono::steady_clock::duration::zero());
        ended = scan.Run.WaitFor(left) && ended;
    }
    // An enumeration thread that answered in time ends a moment after its answer.
    while (g_enumerationsRunning.load(std::memory_order_acquire) > 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ended;
}

void MainWindowViewModel::UnsubscribeProgress()
{
    if (m_currentSession && m_progressToken)
        m_currentSession->ProgressChanged.Unsubscribe(m_progressToken);
    m_progressToken = 0;
}

void MainWindowViewModel::ReleaseEndedSession(const core::ScanSession* session)
{
    // Its threads have ended; a replaced session is freed on the pool.
    const auto ended =
        std::find_if(m_runningSessions.begin(), m_runningSessions.end(),
                     [session](const RunningScan& s) { return s.Session.get() == session; });
    if (ended == m_runningSessions.end())
        return;
    std::shared_ptr<core::ScanSession> released = std::move(ended->Session);
    m_runningSessions.erase(ended);
    ReleaseOffThread(std::move(released));
}

void MainWindowViewModel::OnProgress(std::uint64_t session, const core::ScanProgress& report)
{
    if (session != m_currentSessionSerial)
        return;
    m_progress->NotifyProgress(report);
    m_banner->NotifyProgress(report);
}

QCoro::Task<> MainWindowViewModel::RescanAsync()
{
    if (!m_scanRoot)
        co_return;
    QCoro::Task<> opening = OpenAsync(*m_scanRoot, m_platform.CreateRealFileSystem());
    co_await opening;
}

QCoro::Task<> MainWindowViewModel::OpenViaPickerAsync()
{
    QPointer<MainWindowViewModel> self(this);
    const std::unique_ptr<IFolderPicker> picker = m_folderPickerFactory();
    QCoro::Task<std::optional<std::string>> picking = picker->PickAsync();
    const std::optional<std::string> folder = co_await picking;
    if (!self || !folder)
        co_return;
    QCoro::Task<> opening = OpenAsync(*folder, m_platform.CreateRealFileSystem());
    co_await opening;
}

QCoro::Task<> MainWindowViewModel::OpenDiskAsync()
{
    if (!m_dialogs)
        co_return;
    QPointer<MainWindowViewModel> self(this);
    const std::shared_ptr<IDialogService> dialogs = m_dialogs;
    // Out of time or failed: no disks.
    QCoro::Task<std::vector<core::MountInfo>> listing =
        RunWithDeadline<std::vector<core::MountInfo>>(
            [createEnumerator = m_platform.CreateMountEnumerator] {
                try {
                    return createEnumerator()->EnumerateAll();
                } catch (...) {
                    return std::vector<core::MountInfo>();
                }
            },
            m_platform.EnumerationDeadline, {});
    std::vector<core::MountInfo> disks = co_await listing;
    if (!self)
        co_return;
    if (disks.empty()) {
        QCoro::Task<> showing = dialogs->ShowErrorAsync(
            QStringLiteral("No disks found"),
            QStringLiteral(
                "Couldn't enumerate any mounted disks. Use 'Open' to pick a folder instead."));
        co_await showing;
        co_return;
    }
    QCoro::Task<std::optional<std::string>> picking = dialogs->PickDiskAsync(std::move(disks));
    const std::optional<std::string> disk = co_await picking;
    if (!self || !disk)
        co_return;
    QCoro::Task<> opening = OpenAsync(*disk, m_platform.CreateRealFileSystem());
    co_await opening;
}

void MainWindowViewModel::TickRefresh(bool force)
{
    if (!m_refreshDirty->load(std::memory_order_seq_cst))
        return;
    if (!force && m_scanCancellation) {
        const std::int64_t now = m_platform.MonotonicMilliseconds();
        if (m_hasRefreshedThisScan && now - m_lastRefreshTick < m_refreshThrottleMs)
            return;
        m_hasRefreshedThisScan = true;
        m_lastRefreshTick = now;
    }
    // Cleared before reading the tree, so a change made meanwhile is caught by a later tick.
    m_refreshDirty->store(false, std::memory_order_seq_cst);
    if (m_rootNodeViewModel)
        m_rootNodeViewModel->RefreshTreeBranch();
    if (m_selectedNode)
        m_selectedNode->Refresh();
    if (m_listRoot && m_listRoot != m_selectedNode)
        m_listRoot->Refresh();
    m_treemap->SetScanGeneration(m_treemap->ScanGeneration() + 1);
}

} // namespace harkel::ui
