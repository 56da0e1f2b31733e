// The main view model's one selection over the tree, the list and the treemap; the history; the
// panes and the list's sort, and how they are saved.
#include "Core/Model/DirectoryNode.h"
#include "Support/EnvGuard.h"
#include "UI/ViewModels/MainWindowViewModel.h"
#include "UI/ViewModels/MainWindowViewModelFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace harkel::ui {
namespace {

using Ptr = DirectoryNodeViewModel::Ptr;

class MainWindowViewModelSelectionTest : public test::MainWindowViewModelFixture
{
protected:
    // A scanned /data (a/ with b/, c, mnt/, proc/), settings saved to configPath.
    void Scanned(UserConfig config = {})
    {
        Make(std::move(config));
        Open();
    }

    Ptr Wrapper(const std::string& relative, bool expand = false)
    {
        core::DirectoryNode* node = vm->RootNode().get();
        std::string rest = relative;
        while (!rest.empty()) {
            const std::size_t slash = rest.find('/');
            node = node->FindSubdirectory(rest.substr(0, slash));
            rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        }
        return vm->FindWrapperByPath(MainWindowViewModel::NodePtr(vm->RootNode(), node), expand);
    }

    UserConfig Saved()
    {
        vm->FlushSettings();
        return UserConfig::Load(configPath);
    }
};

// A full navigation moves the treemap's root, the selected item, the history and the list
// together; the node already selected again changes nothing.
TEST_F(MainWindowViewModelSelectionTest, SelectingADirectoryNavigatesEveryPane)
{
    Scanned();
    EXPECT_FALSE(vm->UpCommand()->CanExecute());
    const Ptr a = Wrapper("a");
    test::PropertyLog log(*vm);
    vm->SetSelectedNode(a);

    EXPECT_EQ(vm->Treemap()->CurrentRoot(), a);
    EXPECT_EQ(vm->SelectedItem(), std::static_pointer_cast<ISelectableItem>(a));
    EXPECT_EQ(vm->ListRoot(), a);
    EXPECT_EQ(vm->History(), (std::vector{vm->RootNodeViewModel(), a}));
    EXPECT_TRUE(vm->UpCommand()->CanExecute());
    EXPECT_EQ(ListNames(), (QStringList{"b", "f1"}));
    EXPECT_EQ(log.Names(), (QStringList{"SelectedNode", "SelectedItem", "SelectedItemIsFile",
                                        "ListRoot", "ListRowsView"}));

    log.Clear();
    vm->SetSelectedNode(a);
    EXPECT_TRUE(log.Names().isEmpty());
    EXPECT_EQ(vm->History().size(), 2u);
}

// A directory row of the list moves the tree's selection towards it and outlines it in the
// treemap; the list, the row, the treemap's root and the history stay. A file row after it
// takes the tree back to the listed folder and the outline to the file; going into the folder
// the tree has selected clears the outline.
TEST_F(MainWindowViewModelSelectionTest, ADirectoryRowInTheListOutlinesItWithoutNavigating)
{
    Scanned();
    const Ptr root = vm->RootNodeViewModel();
    const auto row = ListRow("a");
    vm->SetSelectedItem(row);

    const Ptr a = Wrapper("a");
    EXPECT_EQ(vm->SelectedNode(), a);
    EXPECT_TRUE(root->IsExpanded());
    EXPECT_FALSE(a->IsExpanded());
    EXPECT_EQ(vm->Treemap()->HighlightedNode(), a->Node());
    EXPECT_EQ(vm->Treemap()->CurrentRoot(), root);
    EXPECT_EQ(vm->SelectedItem(), std::static_pointer_cast<ISelectableItem>(row));
    EXPECT_EQ(vm->ListRoot(), root);
    EXPECT_EQ(vm->History(), std::vector{root});

    const auto file = ListRow("c");
    vm->SetSelectedItem(file);
    EXPECT_TRUE(vm->SelectedItemIsFile());
    EXPECT_EQ(vm->SelectedNode(), root);
    EXPECT_FALSE(vm->Treemap()->HighlightedNode());
    EXPECT_EQ(vm->Treemap()->HighlightedFile(), (TreemapFileRef{vm->RootNode(), "c"}));
    EXPECT_EQ(vm->History(), std::vector{root});

    vm->GoIntoDirectory(root);
    EXPECT_EQ(vm->SelectedItem(), std::static_pointer_cast<ISelectableItem>(root));
    EXPECT_FALSE(vm->Treemap()->HighlightedFile());
    vm->SetSelectedItem(row);
    vm->GoIntoDirectory(a);
    EXPECT_EQ(vm->Treemap()->CurrentRoot(), a);
    EXPECT_FALSE(vm->Treemap()->HighlightedNode());
    EXPECT_EQ(vm->History(), (std::vector{root, a}));
}

TEST_F(MainWindowViewModelSelectionTest, FindingAWrapperExpandsOnlyItsAncestorsWhenAsked)
{
    Scanned();
    const Ptr root = vm->RootNodeViewModel();
    const Ptr b = Wrapper("a/b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Node()->Name(), "b");
    EXPECT_FALSE(root->IsExpanded());

    EXPECT_EQ(Wrapper("a/b", true), b);
    EXPECT_TRUE(root->IsExpanded());
    EXPECT_TRUE(Wrapper("a")->IsExpanded());
    EXPECT_FALSE(b->IsExpanded());

    // Nothing, and a node of another tree, find nothing.
    EXPECT_FALSE(vm->FindWrapperByPath(nullptr, true));
    auto other = std::make_shared<core::DirectoryNode>("/data", nullptr);
    EXPECT_FALSE(vm->FindWrapperByPath(other, true));
}

// The treemap's drill (a tile or a breadcrumb segment) is a full navigation, without expanding.
TEST_F(MainWindowViewModelSelectionTest, TheTreemapsDrillNavigates)
{
    Scanned();
    core::DirectoryNode* b = vm->RootNode()->FindSubdirectory("a")->FindSubdirectory("b");
    vm->SetSelectionFromTreemap(MainWindowViewModel::NodePtr(vm->RootNode(), b));
    ASSERT_TRUE(vm->SelectedNode());
    EXPECT_EQ(vm->SelectedNode()->Node().get(), b);
    EXPECT_EQ(vm->Treemap()->CurrentRoot(), vm->SelectedNode());
    EXPECT_EQ(vm->ListRoot(), vm->SelectedNode());
    EXPECT_EQ(vm->History().size(), 2u);
    EXPECT_FALSE(vm->RootNodeViewModel()->IsExpanded());
}

// Back and forward walk the entries without adding any; a new selection from the middle drops
// the forward entries; both ends do nothing.
TEST_F(MainWindowViewModelSelectionTest, BackAndForwardWalkTheHistory)
{
    Scanned();
    const Ptr root = vm->RootNodeViewModel();
    const Ptr a = Wrapper("a");
    const Ptr b = Wrapper("a/b");
    vm->SetSelectedNode(a);
    vm->SetSelectedNode(b);

    vm->NavigateForward(); // at the end
    EXPECT_EQ(vm->SelectedNode(), b);
    vm->NavigateBack();
    vm->NavigateBack();
    vm->NavigateBack(); // at the start
    EXPECT_EQ(vm->SelectedNode(), root);
    EXPECT_EQ(vm->Treemap()->CurrentRoot(), root);
    vm->NavigateForward();
    EXPECT_EQ(vm->SelectedNode(), a);
    EXPECT_EQ(vm->ListRoot(), a);
    EXPECT_EQ(vm->History(), (std::vector{root, a, b}));
    EXPECT_EQ(vm->HistoryIndex(), 1);

    const Ptr mnt = Wrapper("mnt");
    vm->SetSelectedNode(mnt);
    EXPECT_EQ(vm->History(), (std::vector{root, a, mnt}));
    vm->NavigateForward();
    EXPECT_EQ(vm->SelectedNode(), mnt);
}

TEST_F(MainWindowViewModelSelectionTest, UpSelectsTheParentAndExpandsTowardsIt)
{
    Scanned();
    vm->SetSelectionFromTreemap(Wrapper("a/b")->Node());
    ASSERT_TRUE(vm->UpCommand()->CanExecute());
    vm->UpCommand()->Execute();
    const Ptr a = Wrapper("a");
    EXPECT_EQ(vm->SelectedNode(), a);
    EXPECT_EQ(vm->ListRoot(), a);
    EXPECT_TRUE(vm->RootNodeViewModel()->IsExpanded());
    EXPECT_FALSE(a->IsExpanded());
    vm->UpCommand()->Execute();
    EXPECT_EQ(vm->SelectedNode(), vm->RootNodeViewModel());
    EXPECT_FALSE(vm->UpCommand()->CanExecute());
}

// A pane flag saves the settings and announces the grid's columns, in their order; the free
// space toggle saves and reaches the treemap.
TEST_F(MainWindowViewModelSelectionTest, PaneFlagsAreSavedAndAnnounceTheColumns)
{
    Make();
    Open("/data", DriveStats{100, 400, 500});
    test::PropertyLog log(*vm);
    vm->ToggleTreePaneCommand()->Execute();
    EXPECT_EQ(log.Names(),
              (QStringList{"TreePaneVisible", "TreeColumnWidth", "TreeSplitterVisible",
                           "TreeSplitterWidth", "MiddleColumnWidth", "ListSplitterVisible",
                           "ListSplitterWidth", "ListColumnWidth", "ListPaneColumn"}));
    EXPECT_EQ(vm->TreeColumnWidth(), GridLength::Pixels(240));
    vm->SetMiddlePaneVisible(false);
    vm->SetListPaneVisible(true);
    EXPECT_EQ(vm->ListPaneColumn(), 2);
    EXPECT_EQ(vm->ListColumnWidth(), GridLength::Pixels(0));

    EXPECT_EQ(vm->Treemap()->FreeSpaceBytes(), 400);
    vm->SetFreeSpaceVisible(false);
    EXPECT_FALSE(vm->Treemap()->FreeSpaceBytes());
    const UserConfig saved = Saved();
    EXPECT_TRUE(saved.TreePaneVisible);
    EXPECT_FALSE(saved.MiddlePaneVisible);
    EXPECT_TRUE(saved.ListPaneVisible);
    EXPECT_FALSE(saved.FreeSpaceVisible);
}

// A splitter drag reports widths: only a shown pane, a finite positive width and a real move
// of 0.5 pixels or more is taken and saved; nothing is announced.
TEST_F(MainWindowViewModelSelectionTest, OnlyARealWidthChangeOfAShownPaneIsSaved)
{
    Make(UserConfig{}.WithTreePaneVisible(true));
    test::PropertyLog log(*vm);
    for (const double width :
         {std::nan(""), std::numeric_limits<double>::infinity(), 0.0, -10.0, 240.4})
        vm->NotifyTreePaneWidthChanged(width);
    vm->NotifyListPaneWidthChanged(400); // the list pane is hidden
    vm->FlushSettings();
    EXPECT_FALSE(QFile::exists(configPath));
    EXPECT_EQ(vm->TreePaneWidth(), 240);
    EXPECT_EQ(vm->ListPaneWidth(), 320);

    vm->NotifyTreePaneWidthChanged(300.5);
    EXPECT_EQ(vm->TreePaneWidth(), 300.5);
    EXPECT_EQ(Saved().TreePaneWidth, 300.5);
    EXPECT_TRUE(log.Names().isEmpty());
}

// Every new list starts from the saved sort; removing the sort saves no column and the default
// direction.
TEST_F(MainWindowViewModelSelectionTest, TheListsSortIsSavedAndCarriedToTheNextDirectory)
{
    Scanned();
    vm->ListRowsView()->sort(ListRowsModel::SizeColumn, Qt::AscendingOrder);
    EXPECT_EQ(vm->Config().ListSortColumn, QStringLiteral("SizeBytes"));
    EXPECT_FALSE(vm->Config().ListSortDescending);
    EXPECT_EQ(ListNames(), (QStringList{"proc", "c", "a", "mnt"}));

    vm->SetSelectedNode(Wrapper("a"));
    EXPECT_EQ(vm->ListRowsView()->SortColumn(), ListRowsModel::SizeColumn);
    EXPECT_EQ(vm->ListRowsView()->SortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(ListNames(), (QStringList{"f1", "b"}));
    EXPECT_EQ(Saved().ListSortColumn, QStringLiteral("SizeBytes"));

    vm->ListRowsView()->sort(-1);
    const UserConfig saved = Saved();
    EXPECT_FALSE(saved.ListSortColumn);
    EXPECT_TRUE(saved.ListSortDescending);
}

// Settings given without a path are never written; given a path, they go there.
TEST_F(MainWindowViewModelSelectionTest, SettingsGivenWithoutAPathAreNeverWritten)
{
    vm = std::make_unique<MainWindowViewModel>(
        MainWindowViewModel::Services{.Config = UserConfig{}, .Platform = Platform()});
    vm->SetTreePaneVisible(true);
    vm->NotifyTreePaneWidthChanged(500);
    vm->FlushSettings();
    EXPECT_TRUE(vm->Config().TreePaneVisible);
    EXPECT_FALSE(QFile::exists(configPath));
}

// The path is computed once per process: the default case runs in a child of its own.
TEST_F(MainWindowViewModelSelectionTest, WithoutSettingsOrAPathTheUsersFileIsReadAndWritten)
{
    // The child starts afresh (the tests' own death-test style) rather than as a fork: earlier
    // tests in this process may have fixed the default path already.
    test::EnvGuard guard({"XDG_CONFIG_HOME"});
    const std::string config = temp.MakeDir("config").string();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
    temp.WriteFile("config/Harkel/settings.json", R"({"ListPaneVisible": true})");
    const QString path = QString::fromStdString(config + "/Harkel/settings.json");
    const auto child = [&] {
        if (UserConfig::DefaultConfigPath() != path) {
            std::fprintf(stderr, "the default settings path was fixed earlier in this process");
            std::_Exit(2);
        }
        MainWindowViewModel model(MainWindowViewModel::Services{.Platform = Platform()});
        bool ok = model.ListPaneVisible();
        model.SetTreePaneVisible(true);
        model.FlushSettings();
        const UserConfig saved = UserConfig::Load(path);
        ok = ok && saved.TreePaneVisible && saved.ListPaneVisible;
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace harkel::ui
