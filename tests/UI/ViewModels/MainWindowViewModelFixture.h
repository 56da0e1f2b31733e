/*
 * Builds a main view model whose surroundings a test can set beforehand and inspect afterwards,
 * and drives scans of a small in-memory tree through it. A test first adjusts the fixture's
 * members, then calls Make, which packs them into the view model's services and platform
 * callbacks. After that it calls Open to scan to the end, or OpenHeld to catch a scan midway. The
 * row and child helpers then look up what the panes show. What the callbacks record or return for
 * mounts and drive statistics is guarded by mutexes, so tests must take statsMutex themselves.
 */
#pragma once

// The main view model over fakes: an in-memory file system, a mount table, drive statistics, a
// clock, dialogs, a shell and a clipboard; settings in a temporary folder. No refresh timer:
// tests call TickRefresh.

#include "Core/Scanning/IMountEnumerator.h"
#include "Core/Scanning/ScanSession.h"
#include "Support/FakeFileSystem.h"
#include "Support/Qt/FakeClipboard.h"
#include "Support/Qt/FakeDialogService.h"
#include "Support/Qt/FakePlatformShell.h"
#include "Support/Qt/ViewModelTestSupport.h"
#include "Support/ScanTestHelpers.h"
#include "Support/TempDir.h"
#include "UI/ViewModels/FileOpsService.h"
#include "UI/ViewModels/IFolderPicker.h"
#include "UI/ViewModels/ListRowViewModel.h"
#include "UI/ViewModels/ListRowsModel.h"
#include "UI/ViewModels/MainWindowViewModel.h"
#include "UI/ViewModels/ScanProgressViewModel.h"
#include "UI/ViewModels/TreemapViewModel.h"

#include <gtest/gtest.h>
#include <mutex>

namespace harkel::test {

// The mount table as the test sets it; records what it was asked. Thread-safe (asked on the
// pool).
class FakeMounts
{
public:
    struct Table
    {
        // Handed back unfiltered whatever root is asked for, so a test lists just the mounts it
        // wants reported.
        std::vector<core::MountInfo> Under = {};
        std::vector<std::string> AutoExcluded = {};
        std::vector<core::MountInfo> All = {};
        // Makes the three enumerator queries throw instead of returning their lists.
        bool Fail = false;
    };

    // Replaces the whole table: fields left out go back to their defaults, so setting only Fail
    // also empties the three lists.
    void Set(Table table)
    {
        std::lock_guard lock(m_mutex);
        m_table = std::move(table);
    }
    std::vector<std::string> AskedUnder() const
    {
        std::lock_guard lock(m_mutex);
        return m_askedUnder;
    }

    // The caller passes the shared pointer that owns this object, because the enumerator keeps it
    // and so keeps the table alive for as long as it is used itself.
    std::unique_ptr<core::IMountEnumerator> Create(std::shared_ptr<FakeMounts> self)
    {
        return std::make_unique<Enumerator>(std::move(self));
    }

private:
    class Enumerator final : public core::IMountEnumerator
    {
    public:
        explicit Enumerator(std::shared_ptr<FakeMounts> mounts) : m_mounts(std::move(mounts)) {}
        std::vector<core::MountInfo> EnumerateUnder(const std::string& root) const override
        {
            std::lock_guard lock(m_mounts->m_mutex);
            // Recorded before Check, so a query that throws still shows up in AskedUnder.
            m_mounts->m_askedUnder.push_back(root);
            Check();
            return m_mounts->m_table.Under;
        }
        std::vector<std::string> EnumerateAutoExcludedUnder(const std::string&) const override
        {
            std::lock_guard lock(m_mounts->m_mutex);
            Check();
            return m_mounts->m_table.AutoExcluded;
        }
        std::vector<core::MountInfo> EnumerateAll() const override
        {
            std::lock_guard lock(m_mounts->m_mutex);
            Check();
            return m_mounts->m_table.All;
        }

    private:
        // Call with m_mutex held. It must not lock by itself, since std::mutex is not recursive
        // and the queries already hold it.
        void Check() const
        {
            if (m_mounts->m_table.Fail)
                throw std::runtime_error("mount table unreadable");
        }
        std::shared_ptr<FakeMounts> m_mounts;
    };

    mutable std::mutex m_mutex;
    Table m_table;
    std::vector<std::string> m_askedUnder;
};

inline core::MountInfo Mount(std::string path, bool network = false)
{
    core::MountInfo mount;
    mount.Path = std::move(path);
    mount.FilesystemType = network ? "nfs" : "ext4";
    mount.IsNetworkMount = network;
    return mount;
}

class MainWindowViewModelFixture : public ::testing::Test
{
protected:
    MainWindowViewModelFixture()
    {
        // /data: a/ (f1 100, b/f2 200), c 50, and two other file systems: mnt/ and proc/.
        fs->AddFile("/data/a/f1", 100);
        // Tests rely on the exact sizes: 100 + 200 + 50 + 1000 + 7 = 1357 bytes, so deleting a/
        // with its 300 leaves 1057, and by rising size the order is proc, c, a, mnt.
        fs->AddFile("/data/a/b/f2", 200);
        fs->AddFile("/data/c", 50);
        fs->AddDirectory("/data/mnt", 2);
        fs->AddFile("/data/mnt/x", 1000);
        fs->AddDirectory("/data/proc", 3);
        fs->AddFile("/data/proc/y", 7);
        configPath = QString::fromStdString((temp.Path() / "settings.json").string());
    }

    ~MainWindowViewModelFixture() override
    {
        // Opened first so that a listing still waiting at the gate can go on before the view model
        // is torn down.
        gate.Open();
        vm.reset();
        // The settings view models kept here hold the dialog service in their callbacks.
        dialogs->Settings.clear();
    }

    // Most callbacks capture the fixture rather than values, so a change to clock, platformStats
    // or realFileSystem after Make is seen at the next call. The view model must therefore not
    // outlive the fixture.
    ui::MainWindowPlatform Platform()
    {
        ui::MainWindowPlatform platform;
        platform.CreateMountEnumerator = [mounts = mounts] { return mounts->Create(mounts); };
        platform.GetDriveStats = [this](const std::string& path) {
            std::lock_guard lock(statsMutex);
            statsAsked.push_back(path);
            return platformStats;
        };
        // Puts each path on the same volume, 1.
        platform.ResolveVolumeId = [](const std::string&) {
            return std::optional<std::int64_t>(1);
        };
        platform.CreateRealFileSystem = [this] { return realFileSystem; };
        platform.MonotonicMilliseconds = [this] { return clock; };
        platform.StartRefreshTimer = false;
        return platform;
    }

    // With a config the settings go to configPath; withDialogs false leaves the dialog service
    // (and the file operations) out.
    void Make(ui::UserConfig config = {}, bool withDialogs = true,
              std::optional<QString> path = std::nullopt)
    {
        std::shared_ptr<ui::IDialogService> dialogService;
        std::shared_ptr<ui::FileOpsService> ops;
        if (withDialogs) {
            dialogService = dialogs;
            // The file operations get the shell even when withShell is false; that flag only
            // empties the Shell service below.
            ops = std::make_shared<ui::FileOpsService>(shell, dialogs, clipboard);
        }
        // Calling Make again replaces the view model; the new one is built before the old one is
        // destroyed. The members themes, withShell and configPath are read here, so set them
        // beforehand.
        vm = std::make_unique<ui::MainWindowViewModel>(ui::MainWindowViewModel::Services{
            .FolderPickerFactory = [this]() -> std::unique_ptr<ui::IFolderPicker> {
                return MakePicker();
            },
            .Config = config,
            .ConfigPath = path.value_or(configPath),
            .FileOps = ops,
            .Dialogs = dialogService,
            .Shell = withShell ? shell : nullptr,
            .ExitAction = [this] { ++exits; },
            .Themes = themes,
            .Platform = Platform(),
        });
    }

    // Scans to the end.
    void Open(const std::string& path = "/data", std::optional<ui::DriveStats> stats = {})
    {
        // Without stats the optional is empty and the figures come from platformStats; a test that
        // passes its own sees no request in statsAsked.
        WaitFor(vm->OpenAsync(path, fs, stats));
    }

    // Starts a scan whose first listing waits at the gate; returns its task once it runs.
    QCoro::Task<> OpenHeld(const std::string& path = "/data",
                           std::shared_ptr<FakeFileSystem> fileSystem = nullptr)
    {
        fileSystem = fileSystem ? fileSystem : fs;
        // The hook stays on the file system after this returns, so later scans of it pass the gate
        // too. Open the gate before waiting for the returned task, or the scan cannot finish.
        fileSystem->BeforeList = [this](const std::string&) { gate.Pass(); };
        QCoro::Task<> task = vm->OpenAsync(path, fileSystem);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void. On a timeout the task is still returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return vm->IsScanRunning(); }, 10000));
        return task;
    }

    // A folder picker answering folderAnswer.
    std::unique_ptr<ui::IFolderPicker> MakePicker()
    {
        class Picker final : public ui::IFolderPicker
        {
        public:
            explicit Picker(std::optional<std::string> answer) : m_answer(std::move(answer)) {}
            QCoro::Task<std::optional<std::string>> PickAsync() override { co_return m_answer; }

        private:
            std::optional<std::string> m_answer;
        };
        // The answer is copied now, so changing folderAnswer later affects only pickers made
        // afterwards.
        return std::make_unique<Picker>(folderAnswer);
    }

    ui::DirectoryNodeViewModel::Ptr Child(const ui::DirectoryNodeViewModel::Ptr& parent,
                                          const std::string& name)
    {
        for (const auto& child : parent->Children())
            if (child->Node()->Name() == name)
                return child;
        // The failure is not fatal and the test runs on with a null pointer, so check the result
        // before using it where the child may be absent.
        ADD_FAILURE() << "no child " << name;
        return nullptr;
    }

    // The list pane's row of that name, waiting for a load on the pool to come in.
    ui::ListRowsModel::RowPtr ListRow(const std::string& name)
    {
        ui::ListRowsModel& rows = *vm->ListRowsView();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rows.IsLoading(); }, 10000));
        for (const auto& row : rows.Rows())
            if (row->NameBytes() == name)
                return row;
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }

    // Keeps the order of the rows, so comparing the result also checks the sort.
    QStringList ListNames()
    {
        ui::ListRowsModel& rows = *vm->ListRowsView();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rows.IsLoading(); }, 10000));
        QStringList names;
        for (const auto& row : rows.Rows())
            names << row->Name();
        return names;
    }

    TempDir temp{TempDir::SharedWithDeathTests{}}; // a death test's child takes the parent's
    QString configPath;
    std::shared_ptr<FakeFileSystem> fs = std::make_shared<FakeFileSystem>();
    // Copies fs in its initialiser, so it must stay declared below it.
    std::shared_ptr<const core::IFileSystem> realFileSystem = fs;
    std::shared_ptr<FakeMounts> mounts = std::make_shared<FakeMounts>();
    std::shared_ptr<FakeDialogService> dialogs = std::make_shared<FakeDialogService>();
    std::shared_ptr<FakePlatformShell> shell = std::make_shared<FakePlatformShell>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::mutex statsMutex;
    std::vector<std::string> statsAsked; // guarded by statsMutex
    // Also guarded by statsMutex. Empty until a test sets it, and then the platform reports no
    // figures.
    std::optional<ui::DriveStats> platformStats;
    std::optional<std::string> folderAnswer;
    std::int64_t clock = 1000;
    int exits = 0;
    bool withShell = true;
    ui::ThemeManager* themes = nullptr; // given to Make
    Gate gate;
    // Null until Make, which has to run before Open, OpenHeld and the list helpers, as they
    // dereference it.
    std::unique_ptr<ui::MainWindowViewModel> vm;
};

} // namespace harkel::test
