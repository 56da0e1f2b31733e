/*
 * Runs whole scans over made-up directory trees and checks the node tree, the result, the progress
 * reports and how a run ends after a stop or an error. A test builds a file system, gives it to a
 * ScanSession with a worker count, then either blocks in ScanTestHelpers::Run or takes an
 * AsyncResult from RunAsync and waits on it. Tests that need a fixed moment mid-scan hold a worker
 * in the BeforeList hook with a Gate: wait for its arrival, act, then open. Hooks and handlers may
 * run on the scan's threads, so the counters they share with a test are atomic or behind a mutex.
 */
#include "Core/Scanning/ScanSession.h"

#include "Core/Platform/OperationCanceled.h"
#include "Core/Scanning/PlanFileSystem.h"
#include "Support/FakeFileSystem.h"
#include "Support/ScanTestHelpers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <system_error>
#include <thread>

namespace harkel::core {
namespace {

using test::FakeFileSystem;
using test::Gate;
using test::ScanTestHelpers;
using ErrorKind = FileSystemError::Kind;

// The volume the sessions are told their root lies on. A directory added with another number, such
// as 2, is across a filesystem boundary.
constexpr std::int64_t Volume = FakeFileSystem::DefaultVolume;

// Stores the count as given, even 0 or a negative one; EffectiveWorkerCount does the clamping,
// which lets ClampsTheWorkerCount pass bad values through here.
ScanOptions Workers(int count)
{
    ScanOptions options;
    options.WorkerCount = count;
    return options;
}

// Progress reported every millisecond, so that a periodic report comes at once.
ScanOptions QuickReports(int workers)
{
    ScanOptions options = Workers(workers);
    options.ProgressInterval = std::chrono::milliseconds(1);
    return options;
}

// Records every report; thread-safe.
struct ReportLog
{
    // Guards reports, which handlers append to while a test reads it.
    std::mutex mutex;
    std::vector<ScanProgress> reports;

    // The handler keeps a pointer to this log, so the log has to stay alive for as long as the
    // session can still report.
    void Watch(ScanSession& session)
    {
        session.ProgressChanged.Subscribe([this](const ScanProgress& p) {
            std::lock_guard lock(mutex);
            reports.push_back(p);
        });
    }
    // Hands out a copy, so a test can walk it while more reports arrive. Watch's handler has
    // released the lock by the time it returns, so a handler that runs after it may call this
    // without deadlock.
    std::vector<ScanProgress> Reports()
    {
        std::lock_guard lock(mutex);
        return reports;
    }
};

// A tree of fanOut^depth leaf folders, each with `files` files of 100 bytes.
std::shared_ptr<FakeFileSystem> WideTree(int depth, int fanOut, int files)
{
    auto fs = std::make_shared<FakeFileSystem>();
    // The root gets no files of its own, so listing it adds nothing to the totals.
    fs->AddDirectory("/r");
    std::vector<std::string> level{"/r"};
    for (int d = 0; d < depth; ++d) {
        std::vector<std::string> next;
        for (const std::string& parent : level) {
            for (int i = 0; i < fanOut; ++i) {
                next.push_back(parent + "/d" + std::to_string(i));
                fs->AddDirectory(next.back());
                // Folders on the way down get files too, not just the leaves. WideTree(2, 3, 1)
                // makes 3 + 9 = 12 folders and so 12 files, 1200 bytes in all.
                for (int f = 0; f < files; ++f)
                    fs->AddFile(next.back() + "/f" + std::to_string(f), 100);
            }
        }
        // The folders just made become the parents of the next round.
        level = std::move(next);
    }
    return fs;
}

TEST(ScanSessionTest, CountsFilesWithBytesAndAddsOncePerDirectory)
{
    auto fs = std::make_shared<FakeFileSystem>();
    fs->AddFile("/r/empty", 0);
    fs->AddFile("/r/one", 4096);
    fs->AddFile("/r/two", 4096);
    fs->AddFile("/r/a/b/deep", 100);
    fs->AddDirectory("/r/a/none");
    ScanSession session("/r", fs, Workers(2), Volume);
    std::atomic<int> rootUpdates = 0; // additions from several workers may raise at once
    // Subscribed before the run, so that no addition is missed.
    session.Root()->Updated.Subscribe([&](DirectoryNode&) { ++rootUpdates; });
    ReportLog log;
    log.Watch(session);

    const ScanResult result = ScanTestHelpers::Run(session);

    EXPECT_EQ(result.FinalState, ScanState::Complete);
    EXPECT_EQ(result.Root, session.Root());
    EXPECT_EQ(result.InaccessibleDirectoryCount, 0);
    EXPECT_FALSE(result.ContainsPermissionDenied);
    // 8292 is 4096 + 4096 + 100. The items are 3 although four files exist: the empty one is
    // stored and shown under its folder but not counted.
    EXPECT_EQ(ScanTestHelpers::Dump(*session.Root()),
              "/r bytes=8292 items=3 Complete empty:0 one:4096 two:4096\n"
              "/r/a bytes=100 items=1 Complete\n"
              "/r/a/b bytes=100 items=1 Complete deep:100\n"
              "/r/a/none bytes=0 items=0 Complete\n");
    // The two are /r with its own files and /r/a/b with "deep"; /r/a and /r/a/none hold no files
    // themselves and so raise nothing.
    EXPECT_EQ(rootUpdates, 2) << "one addition per directory with counted files";
    ASSERT_FALSE(log.Reports().empty());
    // The last report has to agree with the finished tree and show no work left over.
    EXPECT_EQ(log.Reports().back(), (ScanProgress{8292, 3, 0, 0, 0, false}));
}

TEST(ScanSessionTest, HardLinkedFileCountsOncePerVolume)
{
    auto fs = std::make_shared<FakeFileSystem>();
    // The 77 is the file's identity. "first" and "second" share it on one volume and so are one
    // file with two names; the same number under /r/other, on volume 2, is a different file.
    fs->AddFile("/r/a/first", 500, 77);
    fs->AddFile("/r/b/second", 500, 77);
    fs->AddDirectory("/r/other", 2);
    fs->AddFile("/r/other/same-id-elsewhere", 500, 77);
    ScanSession session("/r", fs, Workers(3), Volume);

    ScanTestHelpers::Run(session);

    const auto& root = *session.Root();
    // 500 for the linked pair and 500 for the file on volume 2.
    EXPECT_EQ(root.TotalBytes(), 1000);
    EXPECT_EQ(root.TotalItems(), 2);
    DirectoryNode* a = root.FindSubdirectory("a");
    DirectoryNode* b = root.FindSubdirectory("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->FileCount() + b->FileCount(), 2u) << "both names are stored";
    // Which name is counted depends on which worker gets there first, so only the sum is fixed:
    // one folder has 500 and the other 0.
    EXPECT_EQ(a->TotalBytes() + b->TotalBytes(), 500);

    // Removing the name that was not counted takes nothing off; the counted one takes it all.
    DirectoryNode* uncounted = a->TotalBytes() == 0 ? a : b;
    DirectoryNode* counted = uncounted == a ? b : a;
    EXPECT_TRUE(uncounted->RemoveFile(uncounted == a ? "first" : "second"));
    EXPECT_EQ(root.TotalBytes(), 1000);
    EXPECT_TRUE(counted->RemoveFile(counted == a ? "first" : "second"));
    // What remains is the file on volume 2, which shares no identity with the pair.
    EXPECT_EQ(root.TotalBytes(), 500);
    EXPECT_EQ(root.TotalItems(), 1);
}

TEST(ScanSessionTest, BoundaryRulesDecideWhichOtherVolumesAreEntered)
{
    const struct
    {
        const char* name;
        bool cross;
        std::vector<std::string> excluded;
        // With nullopt the directory's volume is unknown. The last case shows that this alone
        // doesn't count as crossing a boundary.
        std::optional<std::int64_t> volume;
        bool entered;
    } cases[] = {
        {"crossing allowed", true, {}, 2, true},
        {"crossing refused", false, {}, 2, false},
        {"excluded exactly", true, {"/r/m"}, 2, false},
        {"excluded with a trailing slash", true, {"/r/m/"}, 2, true},
        {"excluded in other case", true, {"/R/M"}, 2, true},
        // An excluded path is left out wherever it lies (a bind mount of the same disk).
        {"excluded on the same volume", true, {"/r/m"}, Volume, false},
        {"excluded, volume unknown", true, {"/r/m"}, std::nullopt, false},
        {"volume unknown", false, {}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        auto fs = std::make_shared<FakeFileSystem>();
        fs->AddDirectory("/r/m", c.volume);
        fs->AddFile("/r/m/f", 10);
        ScanOptions options = Workers(1);
        options.CrossFilesystemBoundaries = c.cross;
        options.ExcludedMountPaths = c.excluded;
        ScanSession session("/r", fs, options, Volume);
        ScanTestHelpers::Run(session);
        // A directory that is left out gets no node at all, rather than an empty one, so its
        // absence is what tells the cases apart.
        EXPECT_EQ(session.Root()->FindSubdirectory("m") != nullptr, c.entered) << c.name;
        EXPECT_EQ(session.Root()->TotalBytes(), c.entered ? 10 : 0) << c.name;
    }
}

// Sizes that add up past the largest value (a plan can hold them) stop there, within one
// directory and across directories, and a removal never takes a total below 0.
TEST(ScanSessionTest, TotalsPastTheLargestValueStayThereAndNeverTurnNegative)
{
    constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
    const std::string max = std::to_string(Max);
    // Each plan line is a size, a tab and a path. Folder a overflows by itself, b holds the
    // largest value in one file, and c adds 5 to a root that is already full.
    const auto plan = PlanFileSystem::Parse(
        std::vector<std::string>{max + "\t/a/x", max + "\t/a/y", max + "\t/b/z", "5\t/c/w"});
    ScanSession session("/", plan, Workers(2), std::nullopt);
    ScanTestHelpers::Run(session);
    DirectoryNode& root = *session.Root();
    EXPECT_EQ(root.FindSubdirectory("a")->TotalBytes(), Max);
    EXPECT_EQ(root.TotalBytes(), Max);
    // Item counts are kept apart from the bytes, so the clamped sizes don't affect them.
    EXPECT_EQ(root.TotalItems(), 4);

    // Takes a's total, the largest value, off a root that holds just that value. The result is 0,
    // although b and c still hold files.
    ASSERT_TRUE(root.RemoveSubdirectory(root.FindSubdirectory("a")));
    EXPECT_EQ(root.TotalBytes(), 0); // what it had lost past the largest value stays lost
    // Takes the largest value off a root already at 0, which has to stay at 0 instead of going
    // negative.
    ASSERT_TRUE(root.FindSubdirectory("b")->RemoveFile("z"));
    EXPECT_EQ(root.TotalBytes(), 0);
    EXPECT_EQ(root.FindSubdirectory("b")->TotalBytes(), 0);
    // From 4 items, a took away 2 and z took 1, which leaves c/w.
    EXPECT_EQ(root.TotalItems(), 1);
}

TEST(ScanSessionTest, UnlistableDirectoriesBecomeIssuesAndTheScanGoesOn)
{
    auto fs = std::make_shared<FakeFileSystem>();
    fs->AddDirectory("/r/denied");
    fs->AddDirectory("/r/broken");
    fs->AddFile("/r/fine/f", 10);
    fs->Fail("/r/denied", ErrorKind::AccessDenied);
    fs->Fail("/r/broken", ErrorKind::IoError);
    ScanSession session("/r", fs, Workers(2), Volume);

    const ScanResult result = ScanTestHelpers::Run(session);

    // A listing failure belongs to its directory: the node goes to Error and the run itself still
    // ends Complete.
    EXPECT_EQ(result.FinalState, ScanState::Complete);
    EXPECT_EQ(result.InaccessibleDirectoryCount, 2);
    EXPECT_TRUE(result.ContainsPermissionDenied);
    const auto& root = *session.Root();
    const struct
    {
        const char* name;
        ScanIssueKind kind;
    } failed[] = {{"denied", ScanIssueKind::PermissionDenied}, {"broken", ScanIssueKind::IoError}};
    for (const auto& f : failed) {
        const DirectoryNode* node = root.FindSubdirectory(f.name);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->State(), ScanState::Error);
        ASSERT_TRUE(node->Issues());
        // Each issue carries the full path of the directory that failed, not just its name.
        EXPECT_EQ(node->Issues()->Items(),
                  (std::vector<ScanIssue>{{"/r/" + std::string(f.name), f.kind}}));
    }
    EXPECT_EQ(root.FindSubdirectory("fine")->State(), ScanState::Complete);
    EXPECT_EQ(root.TotalBytes(), 10);
    // Issues stay on the node that failed and aren't copied up to the parent, whose list isn't
    // even created.
    EXPECT_EQ(root.Issues(), nullptr);
}

TEST(ScanSessionTest, UnlistableRootEndsCompleteWithOneIssue)
{
    auto fs = std::make_shared<FakeFileSystem>();
    fs->Fail("/r", ErrorKind::AccessDenied);
    ScanSession session("/r", fs, Workers(4), Volume);
    // The root is the first directory to be listed, so its failure leaves nothing to queue. All
    // four workers still have to notice the end, or this call would hang.
    const ScanResult result = ScanTestHelpers::Run(session);
    EXPECT_EQ(result.FinalState, ScanState::Complete);
    EXPECT_EQ(session.Root()->State(), ScanState::Error);
    EXPECT_EQ(result.InaccessibleDirectoryCount, 1);
    EXPECT_TRUE(result.ContainsPermissionDenied);
    ASSERT_TRUE(session.Root()->Issues());
    EXPECT_TRUE(session.Root()->Issues()->HasPermissionDenied());
}

// One tree is scanned with 1, 2 and 8 workers. The dumps are compared as text, so the order in
// which workers finish must not show in them.
TEST(ScanSessionTest, OneAndManyWorkersBuildTheSameTree)
{
    auto fs = WideTree(3, 6, 5);
    std::string dumps[3];
    const int counts[3] = {1, 2, 8};
    for (int i = 0; i < 3; ++i) {
        ScanSession session("/r", fs, Workers(counts[i]), Volume);
        EXPECT_EQ(ScanTestHelpers::Run(session).FinalState, ScanState::Complete);
        // 216 + 36 + 6 = 258 folders with 5 files each, 1290 items.
        EXPECT_EQ(session.Root()->TotalItems(), (6 * 6 * 6 + 6 * 6 + 6) * 5);
        dumps[i] = ScanTestHelpers::Dump(*session.Root());
    }
    EXPECT_EQ(dumps[1], dumps[0]);
    EXPECT_EQ(dumps[2], dumps[0]);
}

// Lists "/r" as the folders "bad" and "good"; "bad" hands over some files, then fails mid-way;
// "good" lists a big directory of long names (the records outgrow an arena block while listed).
class FailingMidListing final : public IFileSystem
{
public:
    static constexpr int GoodFiles = 40000;

    // Used both to list the files and to check them afterwards, so the two sides can't drift
    // apart.
    static std::string LongName(int i)
    {
        return "a-name-well-past-the-inline-limit-" + std::to_string(i);
    }

    // Gives nothing, so a scan that went through List instead of ListInto would find no folders
    // and fail the test.
    DirectoryListing List(const std::string&) const override { return {}; }
    void ListInto(const std::string& path, const std::optional<ExpectedDirectory>&,
                  ListingSink& sink) const override
    {
        if (path == "/r") {
            sink.AddDirectory("bad", false, Volume, std::nullopt, false);
            sink.AddDirectory("good", false, Volume, std::nullopt, false);
        } else if (path == "/r/bad") {
            for (int i = 0; i < 3000; ++i)
                sink.AddFile("bad-" + LongName(i), 4096, std::nullopt, 0);
            // By now the sink has taken 3000 files, which the scan has to take back from the
            // folder.
            throw FileSystemError(ErrorKind::IoError, "lost mid-way", EIO);
        } else {
            // The index goes in as the last argument and comes back as the third field of
            // FileEntry, so each record can be told from its neighbours.
            for (int i = 0; i < GoodFiles; ++i)
                sink.AddFile(LongName(i), 4096, std::nullopt, i);
        }
    }
};

TEST(ScanSessionTest, ListingsGoStraightIntoTheTreeAndAFailedOneLeavesNoFiles)
{
    for (int workers : {1, 4}) {
        ScanSession session("/r", std::make_shared<FailingMidListing>(), Workers(workers), Volume);
        EXPECT_EQ(ScanTestHelpers::Run(session).FinalState, ScanState::Complete);

        const DirectoryNode* bad = session.Root()->FindSubdirectory("bad");
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(bad->State(), ScanState::Error);
        EXPECT_EQ(bad->FileCount(), 0u);
        // Just the 40000 good files count. The 3000 handed over before the failure must not have
        // reached the root's totals either.
        EXPECT_EQ(session.Root()->TotalItems(), FailingMidListing::GoodFiles);

        const std::vector<FileEntry> files = session.Root()->FindSubdirectory("good")->Files();
        ASSERT_EQ(files.size(), std::size_t{FailingMidListing::GoodFiles});
        // Checks every record in listing order, so a name or value damaged or moved while the
        // storage grew shows up here.
        for (int i = 0; i < FailingMidListing::GoodFiles; ++i) {
            const FileEntry expected{FailingMidListing::LongName(i), 4096, i};
            if (files[static_cast<std::size_t>(i)] != expected) {
                ADD_FAILURE() << "file " << i << " reads "
                              << files[static_cast<std::size_t>(i)].Name;
                // ADD_FAILURE doesn't end the test, so without this one shift could print up to
                // 40000 failures.
                break;
            }
        }
    }
}

// A count from the settings file can be anything: the scan starts 1 to MaxWorkerCount workers
// (and its one supervising thread), never the count as given.
TEST(ScanSessionTest, ClampsTheWorkerCount)
{
    const std::int32_t max = ScanOptions::MaxWorkerCount();
    EXPECT_GE(max, 64);
    EXPECT_GE(max, 4 * ScanOptions::DefaultWorkerCount());
    const struct
    {
        std::int32_t given;
        std::int32_t started;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {3, 3}, {max, max}, {100000, max}, {2147483647, max}};
    for (const auto& c : cases) {
        EXPECT_EQ(Workers(c.given).EffectiveWorkerCount(), c.started) << c.given;

        auto fs = WideTree(1, 2, 1);
        ScanSession session("/r", fs, Workers(c.given), Volume);
        // Counted as they start: the process's own thread count moves with other tests' threads.
        std::size_t starts = 0;
        // Replaces how threads are made, and so has to be set before RunAsync. The starter must
        // hand back the running thread.
        session.SetThreadStarter([&](std::function<void()> work) {
            ++starts;
            return std::jthread(std::move(work));
        });
        auto running = session.RunAsync({});
        // The extra one is the supervising thread: a given count of 0 starts one worker and the
        // supervisor, 2 in all. The count is read as soon as RunAsync returns, so every start must
        // have happened by then.
        EXPECT_EQ(starts, static_cast<std::size_t>(c.started) + 1) << c.given;
        ASSERT_TRUE(running.WaitFor(std::chrono::minutes(1)));
        EXPECT_EQ(running.Get().FinalState, ScanState::Complete) << c.given;
        EXPECT_EQ(session.Root()->TotalItems(), 2) << c.given;
    }
}

// A thread the system refuses ends the run as a failure that names it, not the process; the
// workers that did start are stopped.
TEST(ScanSessionTest, AThreadTheSystemRefusesFailsTheRun)
{
    // The error std::thread itself throws when the system can't create a thread.
    const std::error_code refusal = std::make_error_code(std::errc::resource_unavailable_try_again);
    // The start refused, of four workers and then the supervisor: the first worker, the third, or
    // the supervisor after every worker.
    for (const std::size_t refused : {0u, 2u, 4u}) {
        auto fs = WideTree(2, 3, 1);
        ScanSession session("/r", fs, Workers(4), Volume);
        std::size_t starts = 0;
        session.SetThreadStarter([&](std::function<void()> work) {
            // Counts the refused start as well. With refused at 2, workers 0 and 1 start, worker 2
            // throws and the supervisor is the fourth call, which gives refused + 2. With refused
            // at 4 the supervisor is the fifth and last call, hence the cap of 5 below.
            if (starts++ == refused)
                throw std::system_error(refusal);
            return std::jthread(std::move(work));
        });

        AsyncResult<ScanResult> running;
        // The refusal has to arrive through the AsyncResult and not out of RunAsync, so callers
        // have one place to look for a failed run.
        ASSERT_NO_THROW(running = session.RunAsync({})) << refused;
        ASSERT_TRUE(running.WaitFor(std::chrono::minutes(1))) << refused;
        // Workers are numbered from 0 in the message, so the third one is named "thread 2". The
        // system's own message follows after a colon.
        const std::string expected =
            (refused == 4 ? std::string("Couldn't start the scan's supervising thread")
                          : "Couldn't start scan worker thread " + std::to_string(refused)) +
            ": " + refusal.message();
        try {
            running.Get();
            ADD_FAILURE() << "the run completed; refused start " << refused;
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), refusal) << refused;
            EXPECT_EQ(std::string(e.what()), expected) << refused;
        }
        // No worker after the refused one; the supervisor still starts, to report the failure.
        EXPECT_EQ(starts, std::min<std::size_t>(refused + 2, 5)) << refused;
    }
}

TEST(ScanSessionTest, AlreadyCancelledTokenListsNothing)
{
    auto fs = WideTree(2, 3, 1);
    ScanSession session("/r", fs, Workers(4), Volume);
    ReportLog log;
    log.Watch(session);
    std::stop_source stop;
    // Requested before the run starts, so the workers must see it before they take the root from
    // the queue.
    stop.request_stop();

    const ScanResult result = ScanTestHelpers::Run(session, stop.get_token());

    EXPECT_EQ(result.FinalState, ScanState::Cancelled);
    EXPECT_EQ(session.Root()->State(), ScanState::Pending);
    EXPECT_TRUE(fs->Listed().empty());
    ASSERT_EQ(log.Reports().size(), 1u) << "the final report only";
    // The one pending directory is the root itself, which was queued but not listed.
    EXPECT_EQ(log.Reports().back().DirectoriesPending, 1);
    EXPECT_EQ(log.Reports().back().WorkersBusy, 0);
}

TEST(ScanSessionTest, StopWhileQueuedLeavesQueuedDirectoriesPending)
{
    auto fs = WideTree(1, 4, 1);
    Gate gate;
    // With one worker, /r is listed first and d0 is taken next. Holding it there keeps d1, d2 and
    // d3 in the queue when the stop comes.
    fs->BeforeList = [&](const std::string& path) {
        if (path == "/r/d0")
            gate.Pass();
    };
    ScanSession session("/r", fs, QuickReports(1), Volume);
    ReportLog log;
    log.Watch(session);
    std::stop_source stop;
    // A stop from this thread could meet a periodic report under way, which lands after it; so
    // the stop comes from within a report, after the log took it, while the worker is held.
    std::atomic<bool> held{false};
    std::promise<std::size_t> stopped;
    // Relies on running after the log's handler, which subscribed first, so that the count passed
    // on includes the current report.
    session.ProgressChanged.Subscribe([&](const ScanProgress&) {
        // The check for an earlier stop matters because the final report comes through here too,
        // and a second set_value on the promise would throw.
        if (held.load() && !stop.stop_requested()) {
            stop.request_stop();
            stopped.set_value(log.Reports().size());
        }
    });
    auto running = session.RunAsync(stop.get_token());

    gate.WaitArrived();
    // Set only once the worker is inside d0, so a report raised earlier can't stop the scan before
    // its queue is filled.
    held.store(true);
    const std::size_t reportsAtStop = stopped.get_future().get();
    // Fifty report intervals for a periodic report to slip in, were the stop not to end them.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.Open();
    ASSERT_TRUE(running.WaitFor(std::chrono::minutes(1)));
    const ScanResult result = running.Get();

    EXPECT_EQ(result.FinalState, ScanState::Cancelled);
    const auto& root = *session.Root();
    EXPECT_EQ(root.FindSubdirectory("d0")->State(), ScanState::Complete)
        << "the directory being listed is finished";
    for (const char* queued : {"d1", "d2", "d3"})
        EXPECT_EQ(root.FindSubdirectory(queued)->State(), ScanState::Pending) << queued;
    const auto reports = log.Reports();
    ASSERT_EQ(reports.size(), reportsAtStop + 1) << "only the final report follows a stop";
    EXPECT_EQ(reports.back().DirectoriesPending, 3);
    EXPECT_EQ(reports.back().WorkersBusy, 0);
    // One file of 100 bytes, from d0: a stop doesn't throw away the listing that was under way.
    EXPECT_EQ(reports.back().TotalBytes, 100);
}

TEST(ScanSessionTest, CancelMidScanLeavesAConsistentTree)
{
    // 8 + 64 + 512 = 584 folders and the root, far more than the 41 listings begun when the stop
    // comes.
    auto fs = WideTree(3, 8, 2);
    std::stop_source stop;
    std::atomic<int> listings{0};
    fs->BeforeList = [&](const std::string&) {
        // fetch_add returns the value before the addition, so exactly one call sees 40, the 41st,
        // whichever worker makes it.
        if (listings.fetch_add(1) == 40)
            stop.request_stop();
    };
    ScanSession session("/r", fs, Workers(4), Volume);
    ReportLog log;
    log.Watch(session);

    const ScanResult result = ScanTestHelpers::Run(session, stop.get_token());

    EXPECT_EQ(result.FinalState, ScanState::Cancelled);
    int pending = 0;
    std::int64_t countedItems = 0;
    for (const DirectoryNode* node : ScanTestHelpers::Nodes(*session.Root())) {
        EXPECT_TRUE(node->State() == ScanState::Pending || node->State() == ScanState::Complete)
            << node->FullPath() << " " << ToString(node->State());
        // Counts only directories that have a node. Folders below a directory that was never
        // listed are unknown to the tree and to the report alike.
        pending += node->State() == ScanState::Pending ? 1 : 0;
        countedItems += static_cast<std::int64_t>(node->FileCount());
    }
    EXPECT_GT(pending, 0);
    ASSERT_FALSE(log.Reports().empty());
    EXPECT_EQ(log.Reports().back().DirectoriesPending, pending)
        << "queued, dropped or never taken: each still counted";
    EXPECT_EQ(log.Reports().back().WorkersBusy, 0);
    // Each file here has 100 bytes and no second name, so the files stored and the items counted
    // must match even after a stop.
    EXPECT_EQ(session.Root()->TotalItems(), countedItems);
}

TEST(ScanSessionTest, SubscriberJoiningMidScanGetsPeriodicAndFinalReports)
{
    auto fs = WideTree(1, 2, 1);
    Gate gate;
    // The worker is held at d1, after /r and d0 were listed, so the totals stand still while the
    // test subscribes.
    fs->BeforeList = [&](const std::string& path) {
        if (path == "/r/d1")
            gate.Pass();
    };
    ScanSession session("/r", fs, QuickReports(1), Volume);
    auto running = session.RunAsync({});
    gate.WaitArrived();

    std::promise<ScanProgress> periodic;
    std::atomic<int> seen{0};
    std::mutex mutex;
    ScanProgress last;
    session.ProgressChanged.Subscribe([&](const ScanProgress& p) {
        std::lock_guard lock(mutex);
        last = p;
        // The promise can be set only once, so it keeps the first report; later ones just replace
        // last.
        if (seen.fetch_add(1) == 0)
            periodic.set_value(p);
    });
    const ScanProgress first = periodic.get_future().get(); // while the worker is held
    gate.Open();
    ASSERT_TRUE(running.WaitFor(std::chrono::minutes(1)));

    EXPECT_EQ(first.WorkersBusy, 1);
    // The directory being listed still counts as pending: d1 is both the one pending and the
    // reason one worker is busy.
    EXPECT_EQ(first.DirectoriesPending, 1);
    EXPECT_EQ(first.TotalBytes, 100);
    // At least the periodic report taken above and the final one.
    EXPECT_GE(seen.load(), 2);
    std::lock_guard lock(mutex);
    EXPECT_EQ(last, (ScanProgress{200, 2, 0, 0, 0, false}));
}

TEST(ScanSessionTest, UnexpectedErrorsFailTheRunAfterTheOtherWorkersFinish)
{
    const struct
    {
        const char* name;
        std::function<void(FakeFileSystem&, ScanSession&)> arrange;
        std::size_t listed; // the failing directory's children are never queued
    } cases[] = {
        {"file system",
         [](FakeFileSystem& fs, ScanSession&) {
             // The tree has 1 + 3 + 9 = 13 directories. The listing of d0 is attempted and
             // recorded but yields no children, so 1 + 3 + 6 = 10 are listed.
             fs.Throw("/r/d0", [] { throw std::runtime_error("boom"); });
         },
         1 + 3 + 6},
        {"cancellation without a stop",
         [](FakeFileSystem& fs, ScanSession&) {
             // Nobody asked for a stop here, so this has to end as a failure and not as a
             // cancelled run.
             fs.Throw("/r/d0", [] { throw OperationCanceled(); });
         },
         1 + 3 + 6},
        {"progress handler",
         [](FakeFileSystem&, ScanSession& session) {
             // A handler's error costs no directory: all 13 are still listed before the run fails.
             session.ProgressChanged.Subscribe(
                 [](const ScanProgress&) { throw std::runtime_error("boom"); });
         },
         1 + 3 + 9},
    };
    for (const auto& c : cases) {
        auto fs = WideTree(2, 3, 1);
        // Two workers, because one that meets an error in a listing ends there and the other has
        // to list what is left.
        ScanSession session("/r", fs, Workers(2), Volume);
        c.arrange(*fs, session);
        auto running = session.RunAsync({});
        ASSERT_TRUE(running.WaitFor(std::chrono::minutes(1))) << c.name;
        EXPECT_TRUE(running.Error()) << c.name;
        EXPECT_ANY_THROW(running.Get()) << c.name;
        // The other workers went on to the end.
        EXPECT_EQ(fs->Listed().size(), c.listed) << c.name;
    }
}

// A periodic report whose handler throws ends the reports, the final one included; the workers
// finish and the run fails with the handler's error.
TEST(ScanSessionTest, AFailedPeriodicReportEndsTheReportsAndFailsTheRun)
{
    auto fs = WideTree(1, 2, 1);
    Gate gate;
    // Keeps the run from ending before a periodic report comes; without the hold, the first report
    // could be the final one.
    fs->BeforeList = [&](const std::string& path) {
        if (path == "/r/d1")
            gate.Pass();
    };
    ScanSession session("/r", fs, QuickReports(1), Volume);
    std::atomic<int> reports{0};
    std::promise<void> failed;
    session.ProgressChanged.Subscribe([&](const ScanProgress&) {
        if (reports.fetch_add(1) == 0)
            failed.set_value();
        throw std::runtime_error("report failed");
    });
    auto running = session.RunAsync({});
    gate.WaitArrived();
    failed.get_future().get(); // a periodic report: the worker is held
    gate.Open();

    ASSERT_TRUE(running.WaitFor(std::chrono::minutes(1)));
    try {
        running.Get();
        ADD_FAILURE() << "the run succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "report failed");
    }
    // The handler's one call was the periodic report, so no final report followed the failure.
    EXPECT_EQ(reports.load(), 1);
    EXPECT_EQ(fs->Listed().size(), 3u) << "the worker went on to the end";
}

// An Updated handler that throws stops the listing worker inside the directory it was adding
// up: that directory stays Scanning, its totals reached the ancestors up to the failing handler,
// and the run fails with the handler's error.
TEST(ScanSessionTest, AnUpdatedHandlerThatThrowsLeavesItsDirectoryScanningAndFailsTheRun)
{
    auto fs = WideTree(1, 2, 1);
    ScanSession session("/r", fs, Workers(1), Volume);
    // The root has no files of its own, so its listing passes without an update. The first one
    // comes from d0's file on its way up, and that is where the handler throws.
    session.Root()->Updated.Subscribe(
        [](DirectoryNode&) { throw std::runtime_error("handler failed"); });

    auto running = session.RunAsync({});
    ASSERT_TRUE(running.WaitFor(std::chrono::minutes(1)));
    try {
        running.Get();
        ADD_FAILURE() << "the run succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "handler failed");
    }
    const DirectoryNode& root = *session.Root();
    // The root's own listing had ended before d0 was taken, so the later error doesn't change its
    // state.
    EXPECT_EQ(root.State(), ScanState::Complete);
    EXPECT_EQ(root.FindSubdirectory("d0")->State(), ScanState::Scanning);
    EXPECT_EQ(root.FindSubdirectory("d0")->TotalBytes(), 100);
    // The bytes are added to a node before its handlers run, so d0's 100 are in the root although
    // the handler threw.
    EXPECT_EQ(root.TotalBytes(), 100);
    EXPECT_EQ(root.FindSubdirectory("d1")->State(), ScanState::Pending)
        << "the only worker ended with the error";
}

TEST(ScanSessionTest, RemovingASubtreeDuringTheScanKeepsTotalsRight)
{
    auto fs = WideTree(3, 3, 1);
    Gate gate;
    // The slash at the end matters: it matches the folders below d0 but not d0 itself, so d0 has
    // been listed and counted when a worker is held.
    fs->BeforeList = [&](const std::string& path) {
        if (path.starts_with("/r/d0/"))
            gate.Pass();
    };
    ScanSession session("/r", fs, Workers(3), Volume);
    auto running = session.RunAsync({});
    gate.WaitArrived();
    DirectoryNode* removed = session.Root()->FindSubdirectory("d0");
    // Takes off what d0 has brought in so far. Whatever its subfolders add later must stop at d0
    // and not reach the root.
    ASSERT_TRUE(session.Root()->RemoveSubdirectory(removed));
    gate.Open();
    ASSERT_TRUE(running.WaitFor(std::chrono::minutes(1)));
    EXPECT_EQ(running.Get().FinalState, ScanState::Complete);

    // One top folder, its 3 children and their 9 make 13 folders with a 100-byte file each, 1300
    // bytes; the two that remain give 2600.
    const std::int64_t perTopFolder = 100 * (1 + 3 + 9);
    EXPECT_EQ(session.Root()->TotalBytes(), 2 * perTopFolder);
    EXPECT_EQ(removed->TotalBytes(), perTopFolder) << "the removed subtree was still filled";
}

TEST(ScanSessionTest, DestroyingTheSessionStopsItsThreads)
{
    // From the owning thread mid-scan, from the completion's continuation on the scan's own
    // thread, and from a progress handler: none may hang or touch freed memory.
    enum Variant
    {
        Owner,
        Continuation,
        ProgressHandler
    };
    for (Variant variant : {Owner, Continuation, ProgressHandler}) {
        auto fs = WideTree(3, 5, 1);
        Gate gate;
        fs->BeforeList = [&](const std::string& path) {
            if (path == "/r/d0/d0")
                gate.Pass();
        };
        // What the scan's threads touch outlives the test's stack frame.
        struct Shared
        {
            std::mutex mutex;
            std::unique_ptr<ScanSession> session;
            std::promise<void> destroyed;

            // Moves the session out under the lock but destroys it after letting go, since a
            // progress handler on another thread may want the same lock while the destructor waits
            // for the threads. Later callers find a null pointer and do nothing, so the promise is
            // set once.
            void Destroy()
            {
                std::unique_ptr<ScanSession> dying;
                {
                    std::lock_guard lock(mutex);
                    dying = std::move(session);
                }
                if (dying) {
                    dying.reset();
                    destroyed.set_value();
                }
            }
        };
        auto shared = std::make_shared<Shared>();
        shared->session = std::make_unique<ScanSession>("/r", fs, Workers(4), Volume);
        // The handler holds Shared, which owns the session that holds the handler. Destroy breaks
        // this cycle by moving the session out.
        if (variant == ProgressHandler)
            shared->session->ProgressChanged.Subscribe(
                [shared](const ScanProgress&) { shared->Destroy(); });
        // Shares ownership of the tree, which is still read after the session is gone.
        std::shared_ptr<DirectoryNode> root = shared->session->Root();
        auto running = shared->session->RunAsync({});
        gate.WaitArrived();
        if (variant == Owner) {
            gate.Open();
            shared->Destroy();
        } else if (variant == Continuation) {
            // Attached while the worker is held, so the run can't have completed before the
            // continuation is in place.
            running.OnReady([shared] { shared->Destroy(); });
            gate.Open();
        } else {
            gate.Open(); // the next report destroys it
        }
        shared->destroyed.get_future().get();
        ASSERT_TRUE(running.WaitFor(std::chrono::minutes(1))) << variant;
        // Destroying the session early may end the run with an error, and then there is no result
        // to look at.
        if (!running.Error()) {
            const ScanResult result = running.Get();
            EXPECT_EQ(result.Root, root);
            // Only here is the final state certain: the continuation runs once the scan has
            // finished, while the other two destroy the session with the scan still under way.
            if (variant == Continuation) {
                EXPECT_EQ(result.FinalState, ScanState::Complete);
            }
        }
        // The gate sat at /r/d0/d0, so /r/d0 had already been listed and its one file counted.
        EXPECT_GE(root->TotalItems(), 1) << variant;
    }
}

TEST(ScanSessionTest, RunsOnlyOnce)
{
    auto fs = WideTree(1, 1, 1);
    ScanSession session("/r", fs, Workers(1), Volume);
    ScanTestHelpers::Run(session);
    // The second call throws straight to the caller, unlike errors during a run, which arrive
    // through the AsyncResult.
    EXPECT_THROW(session.RunAsync({}), std::logic_error);
}

} // namespace
} // namespace harkel::core
