// The main view model's construction, scanning, drive statistics and refresh.
#include "UI/ViewModels/MainWindowViewModel.h"

#include "Core/Model/DirectoryNode.h"
#include "Support/NodeTree.h"
#include "Support/Qt/QtPrinting.h"
#include "Support/TempDir.h"
#include "UI/ViewModels/MainWindowViewModelFixture.h"
#include "UI/ViewModels/ScanIssuesBannerViewModel.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <atomic>
#include <filesystem>
#include <thread>

namespace harkel::ui {
namespace {

using test::FakeMounts;
using test::Mount;

class MainWindowViewModelTest : public test::MainWindowViewModelFixture
{
};

TEST_F(MainWindowViewModelTest, AScanSetsUpTheTreeTheSelectionAndTheStatus)
{
    Make(UserConfig{}.WithWorkerCountOverride(2).WithFollowSymlinks(true));
    EXPECT_EQ(vm->Progress()->StatusText(), QStringLiteral("Idle"));
    EXPECT_TRUE(vm->RootNodes().empty());
    EXPECT_FALSE(vm->StopCommand()->CanExecute());
    EXPECT_FALSE(vm->RescanCommand()->CanExecute());
    EXPECT_EQ(vm->Title(), QStringLiteral("Harkel"));
    test::PropertyLog log(*vm);

    Open();

    ASSERT_TRUE(vm->RootNode());
    EXPECT_EQ(vm->RootNode()->TotalBytes(), 1357);
    ASSERT_EQ(vm->RootNodes().size(), 1u);
    EXPECT_EQ(vm->RootNodes()[0], vm->RootNodeViewModel());
    EXPECT_EQ(vm->SelectedNode(), vm->RootNodeViewModel());
    EXPECT_EQ(vm->SelectedItem(), std::static_pointer_cast<ISelectableItem>(vm->SelectedNode()));
    EXPECT_EQ(vm->Treemap()->CurrentRoot(), vm->RootNodeViewModel());
    EXPECT_EQ(vm->ListRoot(), vm->RootNodeViewModel());
    EXPECT_EQ(vm->History(), std::vector{vm->RootNodeViewModel()});
    EXPECT_EQ(vm->HistoryIndex(), 0);
    EXPECT_EQ(vm->ScanRoot(), "/data");
    EXPECT_EQ(vm->CurrentSession()->Options().WorkerCount, 2);
    EXPECT_TRUE(vm->CurrentSession()->Options().FollowSymlinks);
    EXPECT_EQ(vm->Progress()->StatusText(), QStringLiteral("Done · 1.3 KB across 5 items"));
    EXPECT_FALSE(vm->Progress()->IsScanning());
    EXPECT_FALSE(vm->StopCommand()->CanExecute());
    EXPECT_TRUE(vm->RescanCommand()->CanExecute());
    EXPECT_FALSE(vm->IsScanRunning());
    // The final refresh reached the views: the list shows the live sizes.
    EXPECT_EQ(ListNames(), (QStringList{"mnt", "a", "proc", "c"}));
    EXPECT_EQ(ListRow("a")->SizeBytes(), 300);
    for (const char* name : {"RootNode", "RootNodeViewModel", "RootNodes", "SelectedNode",
                             "SelectedItem", "ListRoot", "ListRowsView"})
        EXPECT_EQ(log.Count(QString::fromLatin1(name)), 1) << name;
}

TEST_F(MainWindowViewModelTest, MountsBelowAreAskedAboutAndPseudoFileSystemsLeftOut)
{
    fs->AddDirectory("/data/net", 4);
    fs->AddFile("/data/net/z", 5);
    mounts->Set(
        {.Under = {Mount("/data/mnt"), Mount("/data/net", true)}, .AutoExcluded = {"/data/proc"}});
    dialogs->SelectMountsAnswer = std::vector<std::string>{"/data/net"};
    Make();
    Open();

    ASSERT_EQ(dialogs->MountSelections.size(), 1u);
    EXPECT_EQ(dialogs->MountSelections[0],
              (std::vector{Mount("/data/mnt"), Mount("/data/net", true)}));
    EXPECT_EQ(mounts->AskedUnder(), std::vector<std::string>{"/data"});
    EXPECT_EQ(vm->CurrentSession()->Options().ExcludedMountPaths,
              (std::vector<std::string>{"/data/proc", "/data/net"}));
    EXPECT_EQ(vm->RootNode()->TotalBytes(), 1350); // /data/mnt entered, the others not
}

// The dialog offers only choices the scan will keep: no mount below a pseudo file system left
// out anyway, one row per mount point (the mount on top), and none at all when the scan keeps to
// one file system.
TEST_F(MainWindowViewModelTest, OnlyMountsTheScanCanEnterAreAskedAbout)
{
    core::MountInfo over = Mount("/data/mnt");
    over.FilesystemType = "xfs"; // mounted over the ext4 one
    mounts->Set({.Under = {Mount("/data/mnt"), over, Mount("/data/proc/fs"), Mount("/data/procs")},
                 .AutoExcluded = {"/data/proc"}});
    dialogs->SelectMountsAnswer = std::vector<std::string>{};
    Make();
    Open();
    ASSERT_EQ(dialogs->MountSelections.size(), 1u);
    EXPECT_EQ(dialogs->MountSelections[0], (std::vector{over, Mount("/data/procs")}));

    UserConfig oneFileSystem;
    oneFileSystem.CrossFilesystemBoundaries = false;
    Make(oneFileSystem);
    Open();
    EXPECT_EQ(dialogs->MountSelections.size(), 1u);
    EXPECT_EQ(vm->CurrentSession()->Options().ExcludedMountPaths,
              std::vector<std::string>{"/data/proc"});
    EXPECT_EQ(vm->RootNode()->TotalBytes(), 350); // neither mnt nor proc
}

TEST_F(MainWindowViewModelTest, CancellingTheMountChoiceLeavesThePreviousScanStopped)
{
    Make();
    QCoro::Task<> first = OpenHeld();
    gate.WaitArrived(); // the stop below must find the root's listing started
    const auto firstRoot = vm->RootNodeViewModel();
    mounts->Set({.Under = {Mount("/other/mnt")}});
    dialogs->SelectMountsAnswer = std::nullopt;

    test::WaitFor(vm->OpenAsync("/other", fs));

    EXPECT_EQ(dialogs->MountSelections.size(), 1u);
    EXPECT_FALSE(vm->StopCommand()->CanExecute());
    EXPECT_EQ(vm->ScanRoot(), "/data");
    EXPECT_EQ(vm->RootNodeViewModel(), firstRoot);
    gate.Open();
    test::WaitFor(std::move(first));
    // The stopped scan says so (it counted /data's own file before it stopped).
    EXPECT_EQ(vm->Progress()->StatusText(), QStringLiteral("Stopped · 50.0 B across 1 items"));
    EXPECT_FALSE(vm->Progress()->IsScanning());
}

TEST_F(MainWindowViewModelTest, WithoutDialogsNoMountIsAskedForButPseudoMountsStayOut)
{
    mounts->Set({.Under = {Mount("/data/mnt")}, .AutoExcluded = {"/data/proc"}});
    Make({}, false);
    EXPECT_FALSE(vm->OpenDiskCommand()->CanExecute());
    Open();
    EXPECT_TRUE(mounts->AskedUnder().empty());
    EXPECT_EQ(vm->CurrentSession()->Options().ExcludedMountPaths,
              std::vector<std::string>{"/data/proc"});
}

TEST_F(MainWindowViewModelTest, AFailingMountTableStartsTheScanWithoutExclusions)
{
    mounts->Set({.Under = {Mount("/data/mnt")}, .AutoExcluded = {"/data/proc"}, .Fail = true});
    Make();
    Open();
    EXPECT_TRUE(dialogs->MountSelections.empty());
    EXPECT_TRUE(vm->CurrentSession()->Options().ExcludedMountPaths.empty());
    EXPECT_EQ(vm->RootNode()->TotalBytes(), 1357);
}

// A second scan replaces a running one: the old run is stopped and not waited for, and when it
// ends it touches nothing of the new scan (its stop source, its progress, its status).
TEST_F(MainWindowViewModelTest, AReplacedScanEndsWithoutTouchingTheNewOne)
{
    Make();
    QCoro::Task<> first = OpenHeld();
    gate.WaitArrived();
    core::ScanSession* firstSession = vm->CurrentSession();

    auto other = std::make_shared<test::FakeFileSystem>();
    other->AddFile("/other/f", 4096);
    test::Gate otherGate;
    other->BeforeList = [&](const std::string&) { otherGate.Pass(); };
    QCoro::Task<> second = vm->OpenAsync("/other", other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->CurrentSession() != firstSession; }, 10000));
    otherGate.WaitArrived();
    EXPECT_TRUE(vm->IsScanRunning());
    EXPECT_EQ(vm->ScanRoot(), "/other");

    // The first scan ends (stopped); its last report and its finishing steps come in.
    gate.Open();
    test::WaitFor(std::move(first));
    QCoreApplication::processEvents();
    EXPECT_TRUE(vm->IsScanRunning());
    EXPECT_TRUE(vm->StopCommand()->CanExecute());
    // The old run counted /data's own files before it stopped; its reports were dropped.
    EXPECT_EQ(vm->Progress()->TotalBytes(), 0);

    otherGate.Open();
    test::WaitFor(std::move(second));
    EXPECT_FALSE(vm->IsScanRunning());
    EXPECT_EQ(vm->Progress()->TotalBytes(), 4096);
}

TEST_F(MainWindowViewModelTest, StopEndsTheRunAndKeepsTheTree)
{
    Make();
    QCoro::Task<> run = OpenHeld();
    gate.WaitArrived();
    QSignalSpy stopChanged(vm->StopCommand(), &ICommand::CanExecuteChanged);
    QSignalSpy rescanChanged(vm->RescanCommand(), &ICommand::CanExecuteChanged);
    test::WaitFor(vm->StopAsync());
    EXPECT_FALSE(vm->StopCommand()->CanExecute());
    EXPECT_TRUE(vm->RescanCommand()->CanExecute());
    EXPECT_EQ(stopChanged.count(), 1);
    EXPECT_EQ(rescanChanged.count(), 1);
    gate.Open();
    test::WaitFor(std::move(run));
    EXPECT_EQ(vm->CurrentSession()->Root(), vm->RootNode());
    EXPECT_TRUE(vm->RootNodeViewModel());
    // Its last report still counted queued directories: the status must not keep scanning.
    EXPECT_EQ(vm->Progress()->StatusText(), QStringLiteral("Stopped · 50.0 B across 1 items"));
    EXPECT_FALSE(vm->Progress()->IsScanning());

    // Stop without a scan only announces the two commands.
    test::WaitFor(vm->StopAsync());
    EXPECT_EQ(stopChanged.count(), 2);
    EXPECT_EQ(rescanChanged.count(), 2);
}

// Statistics given or read: the used bytes are the bar's full mark only above 0; free and
// total reach the finished text and the treemap (its free tile only while switched on).
TEST_F(MainWindowViewModelTest, DriveStatisticsFeedTheBarTheStatusAndTheTreemap)
{
    struct Case
    {
        std::optional<DriveStats> given;
        std::optional<DriveStats> read;
        bool freeSpaceVisible;
        std::optional<std::int64_t> expected;
        std::optional<std::int64_t> treemapFree;
        std::optional<std::int64_t> treemapTotal;
        QString status;
    };
    const QString done = QStringLiteral("Done · 1.3 KB across 5 items");
    const Case cases[] = {
        {DriveStats{0, 1024, 4096}, DriveStats{9, 9, 9}, true, std::nullopt, 1024, 4096,
         done + QStringLiteral(" · 1.0 KB free of 4.0 KB")},
        // A finished bar ends full: the expected total falls to the bytes counted.
        {DriveStats{3000, 1024, 4096}, std::nullopt, false, 1357, std::nullopt, 4096,
         done + QStringLiteral(" · 1.0 KB free of 4.0 KB")},
        {std::nullopt, DriveStats{1000, 2048, 4096}, true, 1000, 2048, 4096,
         done + QStringLiteral(" · 2.0 KB free of 4.0 KB")},
        {std::nullopt, std::nullopt, true, std::nullopt, std::nullopt, std::nullopt, done},
    };
    for (const Case& c : cases) {
        platformStats = c.read;
        statsAsked.clear();
        Make(UserConfig{}.WithFreeSpaceVisible(c.freeSpaceVisible));
        Open("/data", c.given);
        // Read from the platform only when none were given.
        EXPECT_EQ(statsAsked.size(), c.given ? 0u : 1u);
        EXPECT_EQ(vm->Progress()->ExpectedTotalBytes(), c.expected);
        EXPECT_EQ(vm->Treemap()->FreeSpaceBytes(), c.treemapFree);
        EXPECT_EQ(vm->Treemap()->DriveTotalBytes(), c.treemapTotal);
        EXPECT_EQ(vm->Progress()->StatusText(), c.status);
    }
}

TEST_F(MainWindowViewModelTest, RescanReadsTheRealDiskAgainWithFreshStatistics)
{
    auto disk = std::make_shared<test::FakeFileSystem>();
    disk->AddFile("/data/only", 10);
    realFileSystem = disk;
    platformStats = DriveStats{5, 5, 10};
    Make();
    EXPECT_FALSE(vm->RescanCommand()->CanExecute());
    Open("/data", DriveStats{1, 2, 3});
    EXPECT_TRUE(statsAsked.empty());

    test::WaitFor(vm->RescanAsync());
    EXPECT_EQ(statsAsked, std::vector<std::string>{"/data"});
    EXPECT_EQ(vm->RootNode()->TotalBytes(), 10);
    EXPECT_EQ(vm->DriveTotalBytes(), 10);
}

// A file system that says on which thread it was destroyed: the last thing a scan frees.
class DestroyedOn final : public test::FakeFileSystem
{
public:
    explicit DestroyedOn(std::shared_ptr<std::atomic<std::thread::id>> thread)
        : m_thread(std::move(thread))
    {
        AddFile("/data/only", 10);
    }
    ~DestroyedOn() override { m_thread->store(std::this_thread::get_id()); }

private:
    std::shared_ptr<std::atomic<std::thread::id>> m_thread;
};

// Freeing a big scan takes tens of milliseconds: a scan no longer shown, replaced after its end
// or while it runs, is freed on the pool, its tree with it.
TEST_F(MainWindowViewModelTest, AReplacedScanIsFreedOffTheUiThread)
{
    realFileSystem = std::make_shared<DestroyedOn>(
        std::make_shared<std::atomic<std::thread::id>>()); // the rescans' own
    Make();
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "replaced while it runs" : "replaced after its end");
        auto thread = std::make_shared<std::atomic<std::thread::id>>();
        auto first = std::make_shared<DestroyedOn>(thread);
        std::weak_ptr<core::DirectoryNode> firstRoot;
        if (running) {
            first->BeforeList = [this](const std::string&) { gate.Pass(); };
            QCoro::Task<> held = vm->OpenAsync("/data", first);
            ASSERT_TRUE(QTest::qWaitFor([&] { return vm->IsScanRunning(); }, 10000));
            firstRoot = vm->RootNode();
            first.reset();
            QCoro::Task<> rescan = vm->RescanAsync();
            gate.Open();
            test::WaitFor(std::move(held));
            test::WaitFor(std::move(rescan));
        } else {
            test::WaitFor(vm->OpenAsync("/data", first));
            firstRoot = vm->RootNode();
            first.reset();
            test::WaitFor(vm->RescanAsync());
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return firstRoot.expired() && thread->load() != std::thread::id(); }, 10000));
        EXPECT_NE(thread->load(), std::this_thread::get_id());
        EXPECT_EQ(vm->RootNode()->TotalBytes(), 10);
    }
}

TEST_F(MainWindowViewModelTest, OpenAsksThePickerAndScansTheFolderOnTheRealDisk)
{
    Make();
    folderAnswer = std::nullopt;
    test::WaitFor(vm->OpenViaPickerAsync());
    EXPECT_FALSE(vm->ScanRoot());

    folderAnswer = "/data";
    test::FatalErrorCapture failures;
    vm->OpenCommand()->Execute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->OpenCommand()->CanExecute(); }, 10000));
    EXPECT_TRUE(failures.Failures().empty());
    EXPECT_EQ(vm->ScanRoot(), "/data");
    EXPECT_EQ(vm->RootNode()->TotalBytes(), 1357);
}

TEST_F(MainWindowViewModelTest, OpenWithoutAPickerFactoryFailsTheCommand)
{
    vm = std::make_unique<MainWindowViewModel>(MainWindowViewModel::Services{
        .Config = UserConfig{}, .ConfigPath = configPath, .Platform = Platform()});
    test::FatalErrorCapture failures;
    vm->OpenCommand()->Execute();
    ASSERT_EQ(failures.Failures().size(), 1u);
    EXPECT_EQ(failures.Failures()[0].message,
              "Folder picker not configured. Construct MainWindowViewModel with a picker "
              "factory.");
    EXPECT_TRUE(vm->OpenCommand()->CanExecute());
}

TEST_F(MainWindowViewModelTest, OpenDiskListsTheDisksAndScansTheChosenOne)
{
    const QString title = QStringLiteral("No disks found");
    const QString message = QStringLiteral(
        "Couldn't enumerate any mounted disks. Use 'Open' to pick a folder instead.");
    Make();
    for (const bool fail : {false, true}) {
        mounts->Set({.Fail = fail});
        test::WaitFor(vm->OpenDiskAsync());
    }
    EXPECT_EQ(dialogs->Errors,
              (std::vector<test::FakeDialogService::Error>{{title, message}, {title, message}}));
    EXPECT_TRUE(dialogs->DiskPicks.empty());

    mounts->Set({.All = {Mount("/"), Mount("/data")}});
    dialogs->PickDiskAnswer = std::nullopt;
    test::WaitFor(vm->OpenDiskAsync());
    EXPECT_FALSE(vm->ScanRoot());

    dialogs->PickDiskAnswer = "/data";
    test::WaitFor(vm->OpenDiskAsync());
    ASSERT_EQ(dialogs->DiskPicks.size(), 2u);
    EXPECT_EQ(dialogs->DiskPicks[1], (std::vector{Mount("/"), Mount("/data")}));
    EXPECT_EQ(vm->ScanRoot(), "/data");
    EXPECT_EQ(statsAsked, std::vector<std::string>{"/data"});
}

// The throttle: during a scan the first change shows at once, the next no earlier than 250 ms
// later; forced refreshes and refreshes after the scan ignore it; a clean tree refreshes nothing.
TEST_F(MainWindowViewModelTest, TheRefreshStepIsThrottledOnlyWhileAScanRuns)
{
    Make();
    QCoro::Task<> run = OpenHeld();
    gate.WaitArrived();
    const auto generation = [&] { return vm->Treemap()->ScanGeneration(); };
    const std::int32_t start = generation();

    vm->TickRefresh(false); // the new root made the tree dirty
    EXPECT_EQ(generation(), start + 1);
    vm->TickRefresh(false); // clean
    vm->TickRefresh(true);
    EXPECT_EQ(generation(), start + 1);

    vm->RootNode()->Accumulate(1, 1);
    clock += 249;
    vm->TickRefresh(false);
    EXPECT_EQ(generation(), start + 1);
    vm->TickRefresh(true);
    EXPECT_EQ(generation(), start + 2);
    vm->RootNode()->Accumulate(1, 1);
    clock += 1; // 250 ms after the last unforced refresh; the forced one did not count
    vm->TickRefresh(false);
    EXPECT_EQ(generation(), start + 3);

    gate.Open();
    test::WaitFor(std::move(run));
    const std::int32_t ended = generation();
    vm->RootNode()->Accumulate(1, 1);
    vm->TickRefresh(false);
    vm->RootNode()->Accumulate(1, 1);
    vm->TickRefresh(false);
    EXPECT_EQ(generation(), ended + 2);
}

TEST_F(MainWindowViewModelTest, ARefreshCarriesTheLiveTreeIntoTheWrappersAndTheList)
{
    Make();
    Open();
    vm->SetSelectedItem(ListRow("a"));
    const auto a = Child(vm->RootNodeViewModel(), "a");
    test::PropertyLog log(*a);
    test::AddFile(vm->RootNode()->FindSubdirectory("a"), "new", 1000);
    vm->TickRefresh(false);
    EXPECT_EQ(log.Count(QStringLiteral("TotalBytes")), 1);
    EXPECT_EQ(ListRow("a")->SizeBytes(), 1300);
    EXPECT_EQ(ListNames().front(), QStringLiteral("a"));
    // The selected row follows its entry into the new list: the commands see the live size.
    EXPECT_EQ(vm->SelectedItem(), std::static_pointer_cast<ISelectableItem>(ListRow("a")));
    EXPECT_EQ(vm->SelectedItem()->SizeBytes(), 1300);
    EXPECT_EQ(vm->SelectedNode(), a);
}

TEST_F(MainWindowViewModelTest, ThePermissionBannerFollowsTheScansReports)
{
    fs->Fail("/data/a", core::FileSystemError::Kind::AccessDenied);
    mounts->Set({.AutoExcluded = {"/data/mnt", "/data/proc"}});
    withShell = false; // with a shell, a privileged process (a test run as root) shows none
    Make();
    Open();
    EXPECT_EQ(vm->Progress()->IssueCount(), 1);
    EXPECT_TRUE(vm->Banner()->IsVisible());
    EXPECT_EQ(vm->Progress()->StatusText(),
              QStringLiteral("Done · 50.0 B across 1 items · 1 unreadable"));

    // A new scan hides it again.
    auto clean = std::make_shared<test::FakeFileSystem>();
    clean->AddFile("/clean/f", 1);
    QCoro::Task<> next = vm->OpenAsync("/clean", clean);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vm->Banner()->IsVisible(); }, 10000));
    test::WaitFor(std::move(next));
    EXPECT_FALSE(vm->Banner()->IsVisible());
}

// A run that fails (not by a stop) ends like any other, then fails OpenAsync with its error.
TEST_F(MainWindowViewModelTest, AFailedRunFinishesThenFailsOpen)
{
    fs->Throw("/data/a", [] { throw std::runtime_error("boom"); });
    Make();
    try {
        Open();
        ADD_FAILURE() << "OpenAsync did not fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "boom");
    }
    EXPECT_FALSE(vm->IsScanRunning());
    EXPECT_FALSE(vm->StopCommand()->CanExecute());
    EXPECT_FALSE(vm->Progress()->IsScanning());
    EXPECT_EQ(vm->ScanRoot(), "/data");
}

// Destroyed mid-scan: the destructor stops and joins the scan; the reports still queued and
// the suspended OpenAsync end without touching the dead view model.
TEST_F(MainWindowViewModelTest, DestroyingTheViewModelDuringAScanIsSafe)
{
    // Enough slow directories that the scan is still running when the view model goes.
    for (int i = 0; i < 100; ++i)
        fs->AddFile("/data/many/d" + std::to_string(i) + "/f", 10);
    Make();
    fs->BeforeList = [this](const std::string&) {
        gate.Pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    QCoro::Task<> run = vm->OpenAsync("/data", fs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->IsScanRunning(); }, 10000));
    gate.WaitArrived();
    gate.Open();
    vm.reset();
    bool finished = false;
    [](QCoro::Task<> task, bool& done) -> QCoro::Task<> {
        co_await task;
        done = true;
    }(std::move(run), finished);
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
}

// A mount enumeration or disk list that does not answer (statvfs on a dead network mount)
// counts as failed after the deadline, and holds no thread of the pool meanwhile; what the mount
// table alone tells is read apart and still applies.
TEST_F(MainWindowViewModelTest, AStuckEnumerationIsAbandonedAtTheDeadline)
{
    class StuckMounts final : public core::IMountEnumerator
    {
    public:
        explicit StuckMounts(std::shared_ptr<test::Gate> gate) : m_gate(std::move(gate)) {}
        std::vector<core::MountInfo> EnumerateUnder(const std::string&) const override
        {
            m_gate->Pass();
            return {Mount("/data/mnt")};
        }
        std::vector<core::MountInfo> EnumerateUnderUnsized(const std::string&) const override
        {
            return {Mount("/data/mnt"), Mount("/data/net", true)};
        }
        std::vector<std::string> EnumerateAutoExcludedUnder(const std::string&) const override
        {
            return {"/data/proc"};
        }
        std::vector<core::MountInfo> EnumerateAll() const override
        {
            m_gate->Pass();
            return {Mount("/")};
        }

    private:
        std::shared_ptr<test::Gate> m_gate;
    };
    // Earlier tests may still free a replaced scan on the pool: the count below is this test's.
    QThreadPool::globalInstance()->waitForDone();
    auto stuck = std::make_shared<test::Gate>();
    MainWindowPlatform platform = Platform();
    platform.CreateMountEnumerator = [stuck] { return std::make_unique<StuckMounts>(stuck); };
    platform.EnumerationDeadline = std::chrono::milliseconds(200);
    platform.MountTableDeadline = std::chrono::minutes(1); // answers at once
    vm = std::make_unique<MainWindowViewModel>(MainWindowViewModel::Services{
        .Config = UserConfig{}, .Dialogs = dialogs, .Platform = platform});
    // The abandoned threads come back once released, before the fixture goes.
    struct Release
    {
        test::Gate& gate;
        MainWindowViewModel& model;
        ~Release()
        {
            gate.Open();
            EXPECT_TRUE(model.StopScansForExit(std::chrono::seconds(10)));
        }
    } release{*stuck, *vm};

    QCoro::Task<> opening = vm->OpenAsync("/data", fs);
    stuck->WaitArrived();
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    dialogs->SelectMountsAnswer = std::vector<std::string>{"/data/net"};
    test::WaitFor(std::move(opening));
    // The mount table alone still tells the pseudo file systems to leave out and the mounts to
    // ask about, without their sizes.
    ASSERT_EQ(dialogs->MountSelections.size(), 1u);
    EXPECT_EQ(dialogs->MountSelections[0],
              (std::vector{Mount("/data/mnt"), Mount("/data/net", true)}));
    EXPECT_EQ(vm->CurrentSession()->Options().ExcludedMountPaths,
              (std::vector<std::string>{"/data/proc", "/data/net"}));
    EXPECT_EQ(vm->RootNode()->TotalBytes(), 1350);

    test::WaitFor(vm->OpenDiskAsync());
    EXPECT_EQ(dialogs->Errors.size(), 1u);
    EXPECT_TRUE(dialogs->DiskPicks.empty());
    // Still stuck: closing the program must not wait for it.
    EXPECT_FALSE(vm->StopScansForExit(std::chrono::milliseconds(0)));
}

// Closing the program: a scan that ends within the budget lets the view model go as usual; a
// worker stuck in a listing makes the close give up on it at the budget. No scan starts after
// it: the window's last turns may still ask for one (a plan read that ended during the close),
// whose threads would outlive the program.
TEST_F(MainWindowViewModelTest, StoppingForExitWaitsForTheWorkersAtMostTheBudget)
{
    Make();
    Open();
    const core::ScanSession* const scanned = vm->CurrentSession();
    EXPECT_TRUE(vm->StopScansForExit(std::chrono::seconds(1)));
    auto listed = std::make_shared<std::atomic<int>>(0);
    fs->BeforeList = [listed](const std::string&) { listed->fetch_add(1); };
    Open();
    EXPECT_EQ(vm->CurrentSession(), scanned);
    EXPECT_EQ(listed->load(), 0);

    Make();
    QCoro::Task<> run = OpenHeld();
    gate.WaitArrived();
    EXPECT_FALSE(vm->StopScansForExit(std::chrono::milliseconds(50)));
    EXPECT_FALSE(vm->IsScanRunning());
    gate.Open();
    EXPECT_TRUE(vm->StopScansForExit(std::chrono::seconds(10)));
    test::WaitFor(std::move(run));
}

TEST(MainWindowViewModelDriveStatsTest, OnlyAFileSystemRootHasStatistics)
{
    const std::optional<DriveStats> root = MainWindowViewModel::TryGetDriveStats("/");
    ASSERT_TRUE(root);
    EXPECT_GT(root->TotalBytes, 0);
    EXPECT_EQ(root->UsedBytes + root->FreeBytes, root->TotalBytes);
    // Free space may change between two reads on a shared machine; the size does not.
    const std::optional<DriveStats> doubled = MainWindowViewModel::TryGetDriveStats("//");
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->TotalBytes, root->TotalBytes);

    test::TempDir temp;
    temp.MakeSymlink("/", "link-to-root");
    for (const std::string& path : {temp.PathString(), temp.PathString() + "/missing",
                                    temp.PathString() + "/link-to-root", std::string()})
        EXPECT_FALSE(MainWindowViewModel::TryGetDriveStats(path)) << path;
}

} // namespace
} // namespace harkel::ui
