// The main view model's commands on the selected item, the scan issues and the settings.
#include "Core/Model/DirectoryNode.h"
#include "Support/Qt/HeldPool.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Theming/ThemeManager.h"
#include "UI/ViewModels/MainWindowViewModel.h"
#include "UI/ViewModels/MainWindowViewModelFixture.h"
#include "UI/ViewModels/SettingsViewModel.h"

#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

using Call = test::FakePlatformShell::Call;
using Ptr = DirectoryNodeViewModel::Ptr;

TEST(MainWindowViewModelIsInsideScanRootTest, OnlyTheRootAndWhatLiesBelowItAreInside)
{
    const std::string cwd = std::filesystem::current_path().native();
    struct Case
    {
        std::string path, root;
        bool inside;
    };
    const Case cases[] = {
        {"/data", "/data", true},
        {"/data/a/f", "/data", true},
        {"/data/", "/data", true},
        {"/data/a", "/data/", true},
        {"/database", "/data", false},
        {"/data-old/x", "/data", false},
        {"/data/../etc", "/data", false},
        {"/data/a/../b", "/data", true},
        {"/Data/a", "/data", false}, // Linux names are case-sensitive
        {"/etc", "/", true},
        {"/", "/", true},
        {"/", "/data", false},
        {"", "/data", false},
        {"/data", "", false},
        {"relative/item", cwd, true},
        {"relative/item", "/nowhere-" + cwd, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowViewModel::IsInsideScanRoot(c.path, c.root), c.inside)
            << "'" << c.path << "' in '" << c.root << "'";
}

class MainWindowViewModelCommandsTest : public test::MainWindowViewModelFixture
{
protected:
    void Scanned()
    {
        Make();
        Open();
    }

    Ptr Wrapper(const std::string& name)
    {
        return vm->FindWrapperByPath(
            MainWindowViewModel::NodePtr(vm->RootNode(), vm->RootNode()->FindSubdirectory(name)),
            false);
    }

    void Run(AsyncRelayCommand* command)
    {
        ASSERT_TRUE(command->CanExecute());
        test::FatalErrorCapture failures;
        command->Execute();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !command->IsRunning(); }, 10000));
        EXPECT_TRUE(failures.Failures().empty());
    }
};

// The tree's selection deleted: the parent is selected and shown everywhere. The same for a
// directory row that the tree had selected and the treemap outlined: neither stays on the gone
// directory.
TEST_F(MainWindowViewModelCommandsTest, DeletingTheSelectedDirectorySelectsItsParent)
{
    for (const bool fromList : {false, true}) {
        Scanned();
        const Ptr root = vm->RootNodeViewModel();
        if (fromList) {
            vm->SetSelectedItem(ListRow("a"));
            ASSERT_EQ(vm->Treemap()->HighlightedNode(), Wrapper("a")->Node());
        } else {
            vm->SetSelectedNode(Wrapper("a"));
        }
        Run(vm->DeleteCommand());

        EXPECT_EQ(shell->Calls.back(), (Call{"DeleteToTrash", "/data/a"}));
        EXPECT_EQ(vm->SelectedNode(), root) << fromList;
        EXPECT_FALSE(vm->Treemap()->HighlightedNode()) << fromList;
        EXPECT_EQ(vm->Treemap()->CurrentRoot(), root);
        EXPECT_EQ(vm->ListRoot(), root);
        vm->TickRefresh(false);
        EXPECT_EQ(ListNames(), (QStringList{"mnt", "proc", "c"}));
        EXPECT_EQ(root->TotalBytes(), 1057);
        // The status line counts what is left.
        EXPECT_TRUE(vm->Progress()->StatusText().startsWith(QStringLiteral("Done \u00b7 1.0 KB")))
            << vm->Progress()->StatusText().toStdString();
    }
}

// A file row, or a directory the tree does not have selected: the selected item is cleared
// and the tree stays. A refused confirmation changes nothing.
TEST_F(MainWindowViewModelCommandsTest, DeletingAnotherItemClearsTheSelectedItem)
{
    Scanned();
    const auto c = ListRow("c");
    vm->SetSelectedItem(c);
    dialogs->ConfirmAnswer = false;
    Run(vm->DeleteCommand());
    EXPECT_EQ(vm->SelectedItem(), std::static_pointer_cast<ISelectableItem>(c));
    EXPECT_TRUE(shell->Calls.empty());

    dialogs->ConfirmAnswer = true;
    Run(vm->DeleteCommand());
    EXPECT_EQ(shell->Calls, (std::vector<Call>{{"DeleteToTrash", "/data/c"}}));
    EXPECT_FALSE(vm->SelectedItem());
    EXPECT_EQ(vm->SelectedNode(), vm->RootNodeViewModel());
    EXPECT_EQ(dialogs->Confirmations.size(), 2u);
}

// A delete gives space back: the drive's figures are read again for the status line and the
// treemap's free-space tile. Figures the scan was given (a plan's pretend drive) stay.
TEST_F(MainWindowViewModelCommandsTest, ADeleteReadsTheDrivesFiguresAgain)
{
    const auto setStats = [&](DriveStats stats) {
        std::lock_guard lock(statsMutex);
        platformStats = stats;
    };
    setStats({.UsedBytes = 3000, .FreeBytes = 1000, .TotalBytes = 4000});
    Scanned();
    ASSERT_EQ(vm->DriveFreeBytes(), 1000);
    setStats({.UsedBytes = 1000, .FreeBytes = 3000, .TotalBytes = 4000});
    vm->SetSelectedItem(ListRow("c"));
    Run(vm->DeleteCommand());
    EXPECT_EQ(vm->DriveFreeBytes(), 3000);
    EXPECT_EQ(vm->Treemap()->FreeSpaceBytes(), 3000);
    EXPECT_TRUE(vm->Progress()->StatusText().endsWith(QStringLiteral("2.9 KB free of 3.9 KB")))
        << vm->Progress()->StatusText().toStdString();
    {
        std::lock_guard lock(statsMutex);
        EXPECT_EQ(statsAsked, (std::vector<std::string>{"/data", "/data"}));
        statsAsked.clear();
    }

    Make();
    Open("/data", DriveStats{.UsedBytes = 3000, .FreeBytes = 1000, .TotalBytes = 4000});
    vm->SetSelectedItem(ListRow("c"));
    Run(vm->DeleteCommand());
    EXPECT_EQ(vm->DriveFreeBytes(), 1000);
    std::lock_guard lock(statsMutex);
    EXPECT_TRUE(statsAsked.empty());
}

// The root cannot be deleted; nor can an item outside the scanned folder (it says nothing).
TEST_F(MainWindowViewModelCommandsTest, DeleteActsOnlyInsideTheScanRoot)
{
    Scanned();
    EXPECT_FALSE(vm->DeleteCommand()->CanExecute());
    auto elsewhere = std::make_shared<core::DirectoryNode>("/etc", nullptr);
    vm->SetSelectedItem(
        std::make_shared<ListRowViewModel>("passwd", elsewhere, nullptr, 1, 1, 0, false, false));
    Run(vm->DeleteCommand());
    EXPECT_TRUE(dialogs->Confirmations.empty());
    EXPECT_TRUE(shell->Calls.empty());
}

// Each item command hands the selected item on; Open file only for a file row.
TEST_F(MainWindowViewModelCommandsTest, ItemCommandsActOnTheSelectedItem)
{
    Scanned();
    EXPECT_FALSE(vm->OpenFileCommand()->CanExecute());
    vm->SetSelectedItem(ListRow("c"));
    Run(vm->OpenFileCommand());
    Run(vm->OpenFolderCommand());
    Run(vm->PropertiesCommand()); // no native window: the program's own
    Run(vm->CopyPathCommand());
    EXPECT_EQ(shell->Calls,
              (std::vector<Call>{{"OpenFile", "/data/c"}, {"OpenFolder", "/data/c"}}));
    ASSERT_EQ(dialogs->Properties.size(), 1u);
    EXPECT_EQ(dialogs->Properties[0].FullPath(), "/data/c");
    EXPECT_EQ(clipboard->Texts, QStringList{"/data/c"});

    vm->SetSelectedItem(ListRow("a"));
    EXPECT_FALSE(vm->OpenFileCommand()->CanExecute());
    EXPECT_TRUE(vm->OpenFolderCommand()->CanExecute());
    vm->SetSelectedItem(nullptr);
    for (AsyncRelayCommand* command : {vm->DeleteCommand(), vm->OpenFolderCommand(),
                                       vm->PropertiesCommand(), vm->CopyPathCommand()})
        EXPECT_FALSE(command->CanExecute());
}

TEST_F(MainWindowViewModelCommandsTest, TheScanIssuesShowTheCurrentScansIssues)
{
    Make();
    Run(vm->ShowScanIssuesCommand()); // no scan yet: nothing
    EXPECT_TRUE(dialogs->ScanIssues.empty());
    fs->Fail("/data/a/b", core::FileSystemError::Kind::AccessDenied);
    Open();
    Run(vm->ShowScanIssuesCommand());
    ASSERT_EQ(dialogs->ScanIssues.size(), 1u);
    EXPECT_EQ(dialogs->ScanIssues[0].BuildCopyText(),
              QStringLiteral("/data/a/b\tPermission denied"));
}

// Without a theme manager: only the configured theme is listed, nothing is applied, and a
// changed setting still reaches the view model's copy and the file.
TEST_F(MainWindowViewModelCommandsTest, TheSettingsDialogWithoutAThemeManager)
{
    Make(UserConfig{}.WithThemeName(QStringLiteral("Night")));
    dialogs->WhileSettingsOpen = [](SettingsViewModel& settings) {
        settings.SetSelectedDensity(DensityPreset::Compact);
        settings.SetWorkerCountText(QStringLiteral("3"));
    };
    Run(vm->OpenSettingsCommand());
    ASSERT_EQ(dialogs->Settings.size(), 1u);
    const SettingsViewModel& settings = *dialogs->Settings[0];
    ASSERT_EQ(settings.Themes().size(), 1);
    EXPECT_EQ(settings.Themes()[0].Name, QStringLiteral("Night"));
    EXPECT_TRUE(settings.Themes()[0].IsBundled);
    EXPECT_FALSE(settings.ImportThemeCommand()->CanExecute());
    EXPECT_EQ(vm->Config().WorkerCountOverride, 3);
    EXPECT_EQ(vm->Config().DensityPreset, QStringLiteral("Compact"));
    EXPECT_TRUE(dialogs->Errors.empty());
    vm->FlushSettings();
    EXPECT_EQ(UserConfig::Load(configPath).WorkerCountOverride, 3);

    // Without dialogs there is no settings dialog.
    Make({}, false);
    EXPECT_FALSE(vm->OpenSettingsCommand()->CanExecute());
}

constexpr const char* NightTheme = "<ResourceDictionary xmlns=\"urn:harkel:theme\" "
                                   "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\">"
                                   "<Color x:Key=\"C\">#000</Color></ResourceDictionary>";

// With a theme manager: themes apply through it, and an imported theme file (read on the
// pool) is copied, listed and selected.
TEST_F(MainWindowViewModelCommandsTest, TheSettingsDialogWithAThemeManager)
{
    ApplicationResources resources;
    ThemeManager manager(resources, QString::fromStdString((temp.Path() / "themes").string()));
    themes = &manager;
    dialogs->PickThemeFileAnswer =
        QString::fromStdString(temp.WriteFile("in/Night.axaml", NightTheme).string());
    Make();
    dialogs->WhileSettingsOpen = [](SettingsViewModel& settings) {
        settings.SetSelectedTheme(settings.Themes()[1]);
    };
    Run(vm->OpenSettingsCommand());
    SettingsViewModel& settings = *dialogs->Settings.at(0);
    EXPECT_EQ(manager.CurrentThemeName(), settings.Themes()[1].Name);
    EXPECT_EQ(vm->Config().ThemeName, settings.Themes()[1].Name);

    Run(settings.ImportThemeCommand());
    EXPECT_EQ(manager.CurrentThemeName(), QStringLiteral("Night"));
    EXPECT_EQ(vm->Config().ThemeName, QStringLiteral("Night"));
    EXPECT_TRUE(
        QFile::exists(QString::fromStdString((temp.Path() / "themes/Night.axaml").string())));
    EXPECT_TRUE(dialogs->Errors.empty());
}

// The window closed while an import waits on the pool: the theme manager is destroyed before the
// job runs (the application waits for the pool only after that). The job holds nothing of the
// manager and still writes the theme whole.
TEST_F(MainWindowViewModelCommandsTest, AnImportStillOnThePoolOutlivesTheThemeManager)
{
    ApplicationResources resources;
    auto manager = std::make_unique<ThemeManager>(
        resources, QString::fromStdString((temp.Path() / "themes").string()));
    themes = manager.get();
    dialogs->PickThemeFileAnswer =
        QString::fromStdString(temp.WriteFile("in/Night.axaml", NightTheme).string());
    Make();
    Run(vm->OpenSettingsCommand());
    std::shared_ptr<SettingsViewModel> settings = dialogs->Settings.at(0);
    {
        test::HeldPool pool;
        settings->ImportThemeCommand()->Execute();
        ASSERT_TRUE(settings->ImportThemeCommand()->IsRunning());
        // The window goes, and its settings dialog with it; then the theme manager.
        dialogs->Settings.clear();
        settings.reset();
        vm.reset();
        themes = nullptr;
        manager.reset();
    } // the import runs here
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(
        QFile::exists(QString::fromStdString((temp.Path() / "themes/Night.axaml").string())));
}

} // namespace
} // namespace harkel::ui
