#include "UI/MainWindow.h"

#include "Core/Model/DirectoryNode.h"
#include "Core/Model/ScanProgress.h"
#include "Support/FakeFileSystem.h"
#include "Support/Qt/FakeClipboard.h"
#include "Support/Qt/FakeDialogService.h"
#include "Support/Qt/FakePlatformShell.h"
#include "Support/Qt/PendingEvents.h"
#include "Support/Qt/QtPrinting.h"
#include "Support/ScanTestHelpers.h"
#include "Support/TempDir.h"
#include "UI/BreadcrumbBar.h"
#include "UI/Controls/TreemapControl.h"
#include "UI/DirectoryTreeModel.h"
#include "UI/MainWindowItemMenu.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Theming/ThemeManager.h"
#include "UI/Toolbar.h"
#include "UI/ToolbarButton.h"
#include "UI/Util/PoolJob.h"
#include "UI/Util/UserConfig.h"
#include "UI/Util/Widgets/ApplicationStyler.h"
#include "UI/ViewModels/ListRowViewModel.h"
#include "UI/ViewModels/ListRowsModel.h"
#include "UI/ViewModels/MainWindowViewModel.h"
#include "UI/ViewModels/ScanProgressViewModel.h"
#include "UI/ViewModels/TreemapViewModel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <QTreeView>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace harkel::ui {
namespace {

using test::FakeDialogService;
using test::FakePlatformShell;

// Runs an action when the watched window is about to handle a close.
class MainWindowCloseWatcher final : public QObject
{
public:
    explicit MainWindowCloseWatcher(std::function<void()> action) : m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            m_action();
        return false;
    }

private:
    std::function<void()> m_action;
};

// A window over a temporary settings file, fake dialogs, shell and clipboard, and a small
// folder to scan: data/big, data/a/one, data/a/deep/two, data/b/three.
class MainWindowTest : public testing::Test
{
protected:
    MainWindowTest()
    {
        m_dir.WriteFile("data/big", std::string(300000, 'x'));
        m_dir.WriteFile("data/a/one", std::string(100000, 'x'));
        m_dir.WriteFile("data/a/deep/two", std::string(50000, 'x'));
        m_dir.WriteFile("data/b/three", std::string(20000, 'x'));
    }

    std::string Data() const { return m_dir.PathString() + "/data"; }
    QString ConfigPath() const
    {
        return QString::fromStdString(m_dir.PathString() + "/config/settings.json");
    }
    void WriteConfig(const UserConfig& config) const { UserConfig::Save(config, ConfigPath()); }
    // The settings file once the view model's writes have reached it.
    UserConfig SavedConfig() const
    {
        Vm().FlushSettings();
        return UserConfig::Load(ConfigPath());
    }

    MainWindow& Open(std::vector<std::string> arguments = {})
    {
        MainWindow::Environment environment;
        environment.Arguments = std::move(arguments);
        environment.ConfigPath = ConfigPath();
        environment.Shell = m_shell;
        environment.Dialogs = m_dialogs;
        environment.Clipboard = m_clipboard;
        m_window = std::make_unique<MainWindow>(std::move(environment));
        m_window->show();
        return *m_window;
    }

    MainWindowViewModel& Vm() const { return *m_window->ViewModel(); }
    QString Status() const { return Part<QLabel>("StatusTextBlock")->text(); }
    // The scan has ended and the view model has finished it (the last refresh, the commands):
    // the last report already says "Done" a moment before.
    bool ScanDone() const
    {
        return QTest::qWaitFor(
            [&] { return Status().startsWith(QStringLiteral("Done")) && !Vm().IsScanRunning(); },
            20000);
    }

    template <typename T> T* Part(const char* name) const
    {
        return m_window->findChild<T*>(QLatin1String(name));
    }
    QAbstractButton* Button(const char* name) const { return Part<QAbstractButton>(name); }
    // The list's row of an entry, by name; -1 when it shows none.
    int ListRow(const char* name) const
    {
        for (int row = 0; row < Vm().ListRowsView()->rowCount(); ++row)
            if (Vm().ListRowsView()->RowAt(row)->NameBytes() == name)
                return row;
        return -1;
    }
    // The middle of the list's row of an entry.
    QPoint ListCell(const char* name) const
    {
        const auto* list = Part<QTableView>("ListPane");
        return list->visualRect(list->model()->index(ListRow(name), 0)).center();
    }
    // The middle of the visible part of a row in the tree: a row runs on to its column's end,
    // which the root's path (a long temporary folder) may put beyond the pane's edge.
    static QPoint TreeRowPoint(const QTreeView* tree, const QModelIndex& index)
    {
        return tree->visualRect(index).intersected(tree->viewport()->rect()).center();
    }
    // Waits until the treemap shows a layout of the node, the last one asked for.
    bool TreemapShows(const std::shared_ptr<core::DirectoryNode>& node) const
    {
        const auto* treemap = Part<TreemapControl>("TreemapHost");
        return QTest::qWaitFor([&] {
            return treemap->Tiles() && treemap->Tiles()->Root() == node &&
                   !treemap->IsLayoutRunning() && !treemap->IsLayoutPending();
        });
    }
    // A point of a tile's own on screen, by its name: a directory's header band, a file's middle.
    QPoint TilePoint(const char* name) const
    {
        const auto* treemap = Part<TreemapControl>("TreemapHost");
        if (treemap->Tiles()) {
            for (const TreemapTile& tile : *treemap->Tiles())
                if (tile.RawName == name) {
                    const QRectF screen = treemap->Viewport().WorldToScreen(tile.Bounds);
                    return (tile.Kind == TileKind::Directory ? screen.topLeft() + QPointF(2, 2)
                                                             : screen.center())
                        .toPoint();
                }
        }
        ADD_FAILURE() << "no tile " << name;
        return QPoint();
    }
    // Shown, active, and scanned the data folder, with the tree and the list on.
    void OpenActiveWithAllPanes()
    {
        WriteConfig(UserConfig{}.WithTreePaneVisible(true).WithListPaneVisible(true));
        Open({Data()});
        ASSERT_TRUE(ScanDone());
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Shared with the children of the closing tests, which write their settings there.
    test::TempDir m_dir{test::TempDir::SharedWithDeathTests{}};
    std::shared_ptr<FakePlatformShell> m_shell = std::make_shared<FakePlatformShell>();
    std::shared_ptr<FakeDialogService> m_dialogs = std::make_shared<FakeDialogService>();
    std::shared_ptr<test::FakeClipboard> m_clipboard = std::make_shared<test::FakeClipboard>();
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowTest, WithoutArgumentsStaysIdleWithTheDefaultPanes)
{
    Open();
    QTest::qWait(50);
    EXPECT_EQ(Status(), "Idle");
    EXPECT_EQ(Vm().CurrentSession(), nullptr);
    for (const char* name : {"StopButton", "RescanButton", "UpButton"})
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    EXPECT_TRUE(Button("OpenButton")->isEnabled());
    EXPECT_FALSE(Part<BreadcrumbBar>("Breadcrumb")->isVisible());
    EXPECT_TRUE(Part<QLabel>("EmptyHint")->isVisible());
    // The default settings show the treemap alone, the toggles checked to match.
    EXPECT_FALSE(Part<QWidget>("TreePaneBorder")->isVisible());
    EXPECT_TRUE(Part<QWidget>("TreemapPaneBorder")->isVisible());
    EXPECT_FALSE(Part<QWidget>("ListPaneBorder")->isVisible());
    EXPECT_FALSE(Button("TreePaneToggle")->isChecked());
    EXPECT_TRUE(Button("TreemapPaneToggle")->isChecked());
    EXPECT_FALSE(Button("ListPaneToggle")->isChecked());
    EXPECT_TRUE(Button("FreeSpaceToggle")->isChecked());
}

TEST_F(MainWindowTest, ScansTheFolderArgumentIntoTheThreePanes)
{
    // A tree pane wider than its rows.
    WriteConfig(
        UserConfig{}.WithTreePaneVisible(true).WithListPaneVisible(true).WithTreePaneWidth(800));
    const QString cwd = QDir::currentPath();
    ASSERT_EQ(::chdir(m_dir.PathString().c_str()), 0);
    Open({"-x", "no-such-folder", "data/big", "data/../data/"});
    ::chdir(cwd.toLocal8Bit().constData());

    ASSERT_TRUE(ScanDone()) << Status().toStdString();
    EXPECT_EQ(Vm().ScanRoot(), Data());
    EXPECT_EQ(Part<QTreeView>("TreePane")->model()->rowCount(), 1);
    EXPECT_EQ(Part<QTreeView>("TreePane")->currentIndex().data().toString(),
              QString::fromStdString(Data()));
    EXPECT_EQ(Part<QTableView>("ListPane")->model()->rowCount(), 3);
    const auto* breadcrumb = Part<BreadcrumbBar>("Breadcrumb");
    EXPECT_TRUE(breadcrumb->isVisible());
    ASSERT_EQ(breadcrumb->Segments().size(), 1u);
    EXPECT_GT(breadcrumb->height(), 20);
    EXPECT_FALSE(Part<QLabel>("EmptyHint")->isVisible());
    EXPECT_TRUE(Button("RescanButton")->isEnabled());
    EXPECT_FALSE(Button("StopButton")->isEnabled());

    // A directory chosen elsewhere (the treemap, the list) shows in the tree: its branch opens.
    auto* tree = Part<QTreeView>("TreePane");
    DirectoryNodeViewModel::Ptr a;
    for (const auto& child : Vm().RootNodeViewModel()->Children())
        if (child->Name() == "a")
            a = child;
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Children().size(), 1u);
    Vm().SetSelectedNode(a->Children().front());
    test::SettleEvents();
    EXPECT_EQ(tree->currentIndex().data().toString(), "deep");
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().parent()));
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().parent().parent()));
    EXPECT_TRUE(tree->visualRect(tree->currentIndex()).isValid());
    // The selected row is marked across the pane, not only under its text.
    EXPECT_GE(tree->visualRect(tree->currentIndex()).right(), tree->viewport()->width() - 1);

    // A folder's total is unknown: a busy bar while it is scanned, none once it is done.
    auto* bar = Part<QProgressBar>("ScanProgressBar");
    EXPECT_FALSE(bar->isVisible());
    core::ScanProgress running;
    running.WorkersBusy = 1;
    Vm().Progress()->NotifyProgress(running);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 0);
}

TEST_F(MainWindowTest, TestOptionsScanThePlanOrReportTheirFault)
{
    m_dir.WriteFile("plan.txt", "1048576\t/p/a/x.bin\n2097152\t/p/a/y.bin\n3145728\t/p/b.bin\n");
    m_dir.MakeDir("plan-dir");
    const std::string plan = m_dir.PathString() + "/plan.txt";
    using Error = FakeDialogService::Error;
    const struct
    {
        const char* what;
        std::vector<std::string> arguments;
        QString status;                  // the status it ends with (a scan of the disk: its start)
        std::optional<std::string> root; // what was scanned
        std::vector<Error> errors;
    } cases[] = {
        {"a plan over a folder, its total beyond the capacity",
         {Data(), "--fake-scan", plan, "--fake-capacity", "5MB"},
         "Done \u00b7 6.0 MB across 3 items \u00b7 0.0 B free of 5.0 MB",
         "/",
         {}},
        {"a capacity alone: reported, and the folder scanned",
         {"--fake-capacity", "2TB", Data()},
         "Done \u00b7 ",
         Data(),
         {{"Fake scan", "--fake-capacity only makes sense together with --fake-scan."}}},
        {"a missing plan",
         {"--fake-scan", plan + ".missing"},
         "Idle",
         std::nullopt,
         {{"Fake scan failed", QString::fromStdString("Could not open '" + plan +
                                                      ".missing': No such file or directory.")}}},
        {"a plan that is no regular file",
         {"--fake-scan", m_dir.PathString() + "/plan-dir"},
         "Idle",
         std::nullopt,
         {{"Fake scan failed", QString::fromStdString("'" + m_dir.PathString() +
                                                      "/plan-dir' is not a regular file.")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_dialogs->Errors.clear();
        Open(c.arguments);
        if (c.root)
            ASSERT_TRUE(ScanDone()) << Status().toStdString();
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return !m_dialogs->Errors.empty(); }, 5000));
        test::SettleEvents(20);
        EXPECT_TRUE(Status().startsWith(c.status)) << Status().toStdString();
        if (c.status != "Done \u00b7 ") {
            EXPECT_EQ(Status(), c.status);
        }
        EXPECT_EQ(Vm().ScanRoot(), c.root);
        EXPECT_EQ(m_dialogs->Errors, c.errors);
    }
    // The plan's capacity figures; nothing asked about this machine's mounts.
    Open({"--fake-scan", plan, "--fake-capacity", "10MB"});
    ASSERT_TRUE(ScanDone());
    EXPECT_TRUE(m_dialogs->MountSelections.empty());
    EXPECT_EQ(Vm().DriveFreeBytes(), 4 << 20);
    EXPECT_EQ(Vm().DriveTotalBytes(), 10 << 20);
}

TEST_F(MainWindowTest, CommandLinePathsKeepTheirBytes)
{
    const std::string folder = m_dir.PathString() + "/caf\xE9";
    m_dir.WriteFile("caf\xE9/n\xFF.bin", std::string(5000, 'x'));
    m_dir.WriteFile("pl\xE4n.txt", "4096\t/q/r.bin\n");

    Open({folder});
    ASSERT_TRUE(ScanDone()) << Status().toStdString();
    EXPECT_EQ(Vm().ScanRoot(), folder);
    ASSERT_EQ(Vm().ListRowsView()->rowCount(), 1);
    EXPECT_EQ(Vm().ListRowsView()->RowAt(0)->FullPath(), folder + "/n\xFF.bin");

    Open({"--fake-scan", m_dir.PathString() + "/pl\xE4n.txt"});
    ASSERT_TRUE(ScanDone()) << Status().toStdString();
    EXPECT_TRUE(m_dialogs->Errors.empty());
}

TEST_F(MainWindowTest, PaneTogglesAndColumnsFollowThePaneFlagsAndAreSaved)
{
    Open({Data()});
    ASSERT_TRUE(ScanDone());
    auto* tree = Part<QWidget>("TreePaneBorder");
    auto* treemap = Part<QWidget>("TreemapPaneBorder");
    auto* list = Part<QWidget>("ListPaneBorder");

    // Toggling writes the settings at once.
    Button("TreePaneToggle")->click();
    EXPECT_TRUE(Vm().TreePaneVisible());
    EXPECT_TRUE(SavedConfig().TreePaneVisible);
    Vm().SetListPaneVisible(true);
    EXPECT_TRUE(Button("ListPaneToggle")->isChecked());
    test::SettleEvents();
    EXPECT_TRUE(tree->isVisible() && treemap->isVisible() && list->isVisible());
    EXPECT_EQ(tree->width(), 240);
    EXPECT_EQ(list->width(), 320);

    // The list takes the treemap's place, and the rest of the width.
    const int total = Part<QSplitter>("ContentColumns")->width();
    Button("TreemapPaneToggle")->click();
    test::SettleEvents();
    EXPECT_FALSE(treemap->isVisible());
    EXPECT_EQ(tree->width(), 240);
    EXPECT_GT(list->width(), total - 240 - 20);
    EXPECT_FALSE(SavedConfig().MiddlePaneVisible);

    // The tree alone fills the row; all hidden, the row stays empty.
    Button("ListPaneToggle")->click();
    test::SettleEvents();
    EXPECT_GT(tree->width(), total - 20);
    Button("TreePaneToggle")->click();
    EXPECT_FALSE(tree->isVisible() || treemap->isVisible() || list->isVisible());
    EXPECT_TRUE(Part<QLabel>("StatusTextBlock")->isVisible());
}

TEST_F(MainWindowTest, DraggingASplitterSavesThePixelWidthOfItsPane)
{
    WriteConfig(UserConfig{}.WithTreePaneVisible(true).WithListPaneVisible(true));
    Open();
    test::SettleEvents();
    auto* splitter = Part<QSplitter>("ContentColumns");
    const auto drag = [](QWidget* handle, int dx) {
        const QPoint middle = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        QTest::mouseMove(handle, middle + QPoint(dx, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(dx, 0));
    };
    drag(splitter->handle(1), 60);
    EXPECT_EQ(Vm().TreePaneWidth(), 300);
    EXPECT_EQ(SavedConfig().TreePaneWidth, 300);
    drag(splitter->handle(2), 40);
    EXPECT_EQ(Vm().ListPaneWidth(), 280);
    EXPECT_EQ(SavedConfig().ListPaneWidth, 280);
}

// In a narrow window the side panes give way to the treemap, and take their widths back when
// it widens; their saved widths stay.
TEST_F(MainWindowTest, ANarrowWindowKeepsRoomForTheTreemap)
{
    WriteConfig(UserConfig{}.WithTreePaneVisible(true).WithListPaneVisible(true));
    Open({Data()}); // the hint over an empty treemap widens it by itself
    ASSERT_TRUE(ScanDone());
    auto* tree = Part<QWidget>("TreePaneBorder");
    auto* treemap = Part<QWidget>("TreemapPaneBorder");
    auto* list = Part<QWidget>("ListPaneBorder");
    m_window->resize(m_window->minimumSize());
    test::SettleEvents();
    EXPECT_EQ(m_window->width(), 600);
    EXPECT_GE(treemap->width(), 200);
    EXPECT_GT(tree->width(), 60);
    EXPECT_GT(list->width(), 60);
    EXPECT_LE(list->geometry().right(), Part<QSplitter>("ContentColumns")->width());

    m_window->resize(1200, 800);
    test::SettleEvents();
    EXPECT_EQ(tree->width(), 240);
    EXPECT_EQ(list->width(), 320);
    EXPECT_EQ(SavedConfig().TreePaneWidth, 240);
    EXPECT_EQ(SavedConfig().ListPaneWidth, 320);
}

// However narrow the window, no toolbar label is cut: a button shows its whole label, or its
// icon alone with the label as tooltip and accessible name.
TEST_F(MainWindowTest, ToolbarButtonsShowWholeLabelsOrTheirIconsAlone)
{
    Open();
    auto* toolbar = Part<Toolbar>("Toolbar");
    const QList<ToolbarButton*> buttons = toolbar->findChildren<ToolbarButton*>();
    ASSERT_EQ(buttons.size(), 7);
    std::map<QString, int> labelled;
    for (const int width : {1200, 900, 600, 1200}) {
        SCOPED_TRACE(width);
        m_window->resize(width, 800);
        test::SettleEvents();
        if (width != 900) {
            EXPECT_EQ(toolbar->LabelsShown(), width == 1200);
        }
        for (ToolbarButton* button : buttons) {
            const QString label = button->text();
            SCOPED_TRACE(label.toStdString());
            EXPECT_EQ(button->LabelShown(), toolbar->LabelsShown());
            EXPECT_GE(button->width(), button->sizeHint().width());
            EXPECT_LE(button->geometry().right(), toolbar->contentsRect().right());
            EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                      label);
            if (button->LabelShown()) {
                EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
                labelled[label] = button->sizeHint().width();
            } else {
                EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
                EXPECT_TRUE(button->toolTip().startsWith(label));
                // What it would ask for with its label, as it asked when it showed it.
                EXPECT_EQ(button->LabelledSizeHint().width(), labelled[label]);
            }
        }
    }
    EXPECT_EQ(Button("UpButton")->toolTip(), "Go up one directory");
}

TEST_F(MainWindowTest, ListShowsFourColumnsWithoutASideScrollBar)
{
    WriteConfig(UserConfig{}.WithListPaneVisible(true));
    Open({Data()});
    ASSERT_TRUE(ScanDone());
    auto* list = Part<QTableView>("ListPane");
    QHeaderView* header = list->horizontalHeader();
    EXPECT_EQ(header->sectionSize(ListRowsModel::SizeColumn), 80);
    EXPECT_EQ(header->sectionSize(ListRowsModel::ItemsColumn), 60);
    EXPECT_EQ(header->sectionSize(ListRowsModel::PercentColumn), 80);
    EXPECT_EQ(header->length(), list->viewport()->width());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());

    // A header click sorts, and the sort is saved.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      {header->sectionViewportPosition(ListRowsModel::SizeColumn) + 10, 5});
    test::SettleEvents();
    EXPECT_EQ(SavedConfig().ListSortColumn, "SizeBytes");
    EXPECT_EQ(Vm().ListRowsView()->SortColumn(), ListRowsModel::SizeColumn);
}

// The Name column sorts as a file manager does: by the locale's collation (the Unicode order
// where the locale has none), upper and lower case alike, numbers by their value.
TEST_F(MainWindowTest, TheNameColumnSortsAsAFileManagerDoes)
{
    const QStringList sorted = {"Apple",  "apple2",      "apple10", "banana",
                                "Cherry", "\u00c9clair", "zeta",    "Zulu"};
    for (qsizetype i = sorted.size() - 1; i >= 0; --i) // written out of order
        m_dir.WriteFile("names/" + sorted[i].toStdString(), std::string(100 + i, 'x'));
    WriteConfig(UserConfig{}.WithListPaneVisible(true));
    Open({m_dir.PathString() + "/names"});
    ASSERT_TRUE(ScanDone());
    auto* list = Part<QTableView>("ListPane");
    QHeaderView* header = list->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      {header->sectionViewportPosition(ListRowsModel::NameColumn) + 10, 5});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Vm().ListRowsView()->IsLoading(); }));
    ASSERT_EQ(Vm().ListRowsView()->SortColumn(), ListRowsModel::NameColumn);
    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        shown << list->model()->index(row, ListRowsModel::NameColumn).data().toString();
    if (Vm().ListRowsView()->SortOrder() == Qt::DescendingOrder)
        std::reverse(shown.begin(), shown.end());
    EXPECT_EQ(shown, sorted);
}

TEST_F(MainWindowTest, RightPressesSelectWhatTheMenuActsOn)
{
    WriteConfig(UserConfig{}.WithTreePaneVisible(true).WithListPaneVisible(true));
    Open({Data()});
    ASSERT_TRUE(ScanDone());
    auto* menu = Part<QMenu>("ItemContextMenu");
    auto* open = menu->findChild<QAction*>("OpenItem");
    auto* remove = menu->findChild<QAction*>("DeleteItem");
    EXPECT_EQ(Part<ItemContextMenu>("ItemContextMenu")->ShownText(remove), "Delete\tDelete");

    // In the list, a right press only selects: the file row "big".
    auto* list = Part<QTableView>("ListPane");
    const int bigRow = [&] {
        for (int row = 0; row < Vm().ListRowsView()->rowCount(); ++row)
            if (Vm().ListRowsView()->RowAt(row)->NameBytes() == "big")
                return row;
        return -1;
    }();
    ASSERT_GE(bigRow, 0);
    const QPoint cell = list->visualRect(list->model()->index(bigRow, 0)).center();
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, cell);
    EXPECT_EQ(Vm().SelectedItem(), Vm().ListRowsView()->RowAt(bigRow));
    EXPECT_EQ(Vm().SelectedNode(), Vm().RootNodeViewModel());
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, cell);
    emit list->customContextMenuRequested(cell);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(open->isVisible());
    EXPECT_TRUE(remove->isEnabled());
    menu->hide();

    // In the tree, a right press navigates.
    auto* tree = Part<QTreeView>("TreePane");
    tree->expand(tree->model()->index(0, 0));
    const QModelIndex child = tree->model()->index(0, 0, tree->model()->index(0, 0));
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, TreeRowPoint(tree, child));
    ASSERT_NE(Vm().SelectedNode(), Vm().RootNodeViewModel());
    EXPECT_EQ(Vm().SelectedNode()->Name(), child.data().toString());
    EXPECT_EQ(Vm().SelectedItem(), Vm().SelectedNode());
    EXPECT_FALSE(open->isVisible());

    // Empty space: nothing changes, and no menu.
    const auto selected = Vm().SelectedNode();
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, {5, tree->viewport()->height() - 5});
    emit tree->customContextMenuRequested({5, tree->viewport()->height() - 5});
    EXPECT_EQ(Vm().SelectedNode(), selected);
    EXPECT_FALSE(menu->isVisible());
}

// A density change gives the list's rows other heights: the selected row keeps its place in
// the viewport, as far as whole rows allow, instead of leaving it.
TEST_F(MainWindowTest, ADensityChangeKeepsTheListsSelectedRowInPlace)
{
    ApplicationResources resources;
    ThemeManager themes(resources, QString::fromStdString(m_dir.PathString() + "/themes"));
    ApplicationStyler styler(*qApp, resources);
    const auto apply = [&](DensityPreset density) {
        themes.SetDensity(density);
        QString error;
        ASSERT_TRUE(themes.TryApplyTheme(QStringLiteral("Dark"), error)) << error.toStdString();
        test::SettleEvents();
    };
    apply(DensityPreset::Comfortable);
    for (int i = 0; i < 200; ++i)
        m_dir.WriteFile("rows/f" + std::to_string(1000 + i), std::string(100 + i, 'x'));
    WriteConfig(UserConfig{}.WithListPaneVisible(true));
    Open({m_dir.PathString() + "/rows"});
    ASSERT_TRUE(ScanDone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Vm().ListRowsView()->IsLoading(); }));
    test::SettleEvents();
    auto* list = Part<QTableView>("ListPane");
    const int viewportHeight = list->viewport()->height();

    // Near the bottom of the visible rows, with rows above the view to scroll back to.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    const int row = list->rowAt(viewportHeight - 1) - 1;
    ASSERT_GT(row, 0);
    list->selectRow(row);
    test::SettleEvents();
    const QModelIndex selected = list->model()->index(row, 0);
    const int top = list->visualRect(selected).top();
    const int comfortable = list->visualRect(selected).height();
    ASSERT_LE(top + comfortable, viewportHeight);

    for (const DensityPreset density : {DensityPreset::Spacious, DensityPreset::Compact}) {
        SCOPED_TRACE(static_cast<int>(density));
        apply(density);
        const QRect now = list->visualRect(selected);
        ASSERT_NE(now.height(), comfortable);
        EXPECT_GE(now.top(), 0);
        EXPECT_LE(now.bottom(), viewportHeight - 1);
        EXPECT_LT(std::abs(now.top() - top), now.height());
    }
    EXPECT_EQ(Vm().SelectedItem(), Vm().ListRowsView()->RowAt(row));
}

// The list is one stop of the Tab chain: Tab leaves it, and moves neither its row nor the tree.
TEST_F(MainWindowTest, TabLeavesTheList)
{
    OpenActiveWithAllPanes();
    auto* list = Part<QTableView>("ListPane");
    list->setFocus();
    list->selectRow(ListRow("a"));
    const auto item = Vm().SelectedItem();
    const auto node = Vm().SelectedNode();
    ASSERT_EQ(item->Name(), "a");

    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), list);
    EXPECT_EQ(Vm().SelectedItem(), item);
    EXPECT_EQ(Vm().SelectedNode(), node);
}

// A double click or Enter on a folder row goes into the folder, on a file row opens the file.
TEST_F(MainWindowTest, ActivatingAListRowOpensIt)
{
    OpenActiveWithAllPanes();
    auto* list = Part<QTableView>("ListPane");
    const auto cell = [&](const char* name) {
        return list->visualRect(list->model()->index(ListRow(name), 0)).center();
    };

    // The click before the double click has moved the tree's selection to the folder already.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell("a"));
    ASSERT_EQ(Vm().SelectedNode()->Name(), "a");
    ASSERT_EQ(Vm().ListRoot(), Vm().RootNodeViewModel());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell("a"));
    EXPECT_EQ(Vm().ListRoot(), Vm().SelectedNode());
    EXPECT_EQ(Vm().Treemap()->CurrentRoot(), Vm().SelectedNode());
    EXPECT_EQ(Vm().History().back(), Vm().SelectedNode());
    EXPECT_EQ(list->model()->rowCount(), 2); // one, deep
    EXPECT_GE(ListRow("deep"), 0);
    EXPECT_TRUE(m_shell->Calls.empty());

    // Enter on the folder row "deep", then on the file row "one".
    list->setFocus();
    list->selectRow(ListRow("deep"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(Vm().SelectedNode()->Name(), "deep");
    EXPECT_EQ(Vm().ListRoot()->Name(), "deep");
    list->selectRow(ListRow("two"));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_shell->Calls.empty(); }, 5000));
    EXPECT_EQ(m_shell->Calls[0], (FakePlatformShell::Call{"OpenFile", Data() + "/a/deep/two"}));
    EXPECT_EQ(Vm().SelectedNode()->Name(), "deep");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Vm().OpenFileCommand()->IsRunning(); }, 5000));
}

TEST_F(MainWindowTest, DeleteKeyDeletesTheSelectedItemAfterConfirmation)
{
    WriteConfig(UserConfig{}.WithListPaneVisible(true));
    Open({Data()});
    ASSERT_TRUE(ScanDone());
    const std::int64_t before = Vm().RootNode()->TotalBytes();
    auto* list = Part<QTableView>("ListPane");
    list->selectRow(2); // the rows' own order: a, b, then the file big
    ASSERT_EQ(Vm().SelectedItem()->Name(), "big");

    QTest::keyClick(this->m_window.get(), Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_shell->Calls.empty(); }, 5000));
    EXPECT_EQ(m_dialogs->Confirmations.size(), 1u);
    EXPECT_EQ(m_shell->Calls[0], (FakePlatformShell::Call{"DeleteToTrash", Data() + "/big"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 2; }, 5000));
    EXPECT_LT(Vm().RootNode()->TotalBytes(), before);
    EXPECT_EQ(Vm().SelectedItem(), nullptr);
    // The command ends once the drive's figures are read again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Vm().DeleteCommand()->IsRunning(); }, 5000));
}

TEST_F(MainWindowTest, StatusTextOpensTheIssuesWhileThereAreAny)
{
    Open({Data()});
    ASSERT_TRUE(ScanDone());
    auto* status = Part<QLabel>("StatusTextBlock");
    QTest::mouseClick(status, Qt::LeftButton);
    test::SettleEvents();
    EXPECT_TRUE(m_dialogs->ScanIssues.empty());
    EXPECT_EQ(status->cursor().shape(), Qt::ArrowCursor);

    core::ScanProgress report;
    report.IssueCount = 2;
    Vm().Progress()->NotifyProgress(report);
    test::SettleEvents();
    EXPECT_EQ(status->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(status, Qt::RightButton);
    EXPECT_EQ(m_dialogs->ScanIssues.size(), 1u);
}

TEST_F(MainWindowTest, MouseHistoryButtonsGoBackAndForward)
{
    WriteConfig(UserConfig{}.WithTreePaneVisible(true).WithListPaneVisible(true));
    Open({Data()});
    ASSERT_TRUE(ScanDone());
    const auto root = Vm().RootNodeViewModel();
    const auto child = root->Children().front();
    Vm().SetSelectedNode(child);

    // Over a view too: the press goes back and selects nothing there.
    auto* tree = Part<QTreeView>("TreePane");
    QTest::mouseClick(tree->viewport(), Qt::BackButton, {}, {10, 10});
    EXPECT_EQ(Vm().SelectedNode(), root);
    QTest::mouseClick(Part<QWidget>("StatusTextBlock"), Qt::ForwardButton);
    EXPECT_EQ(Vm().SelectedNode(), child);
    QTest::mouseClick(Part<QWidget>("Toolbar"), Qt::ForwardButton); // at the end: nothing
    EXPECT_EQ(Vm().SelectedNode(), child);
}

// The names of an interface and of everything below it, as a screen reader walks them.
QStringList AccessibleNames(QAccessibleInterface* node)
{
    QStringList names = {node->text(QAccessible::Name)};
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i))
            names += AccessibleNames(child);
    return names;
}

TEST_F(MainWindowTest, ScreenReadersReadTheStatusAndThePanesInTheirOrder)
{
    WriteConfig(UserConfig{}.WithTreePaneVisible(true).WithListPaneVisible(true));
    Open({Data()});
    ASSERT_TRUE(ScanDone());
    // What shows is read, what does not is not: the path's segments but not the "›" between
    // them, neither the hint over an empty treemap nor the issues banner, which are hidden.
    const QStringList names =
        AccessibleNames(QAccessible::queryAccessibleInterface(m_window.get()));
    ASSERT_FALSE(Vm().Treemap()->BreadcrumbSegments().empty());
    for (const BreadcrumbSegment& segment : Vm().Treemap()->BreadcrumbSegments())
        EXPECT_TRUE(names.contains(segment.Name)) << segment.Name.toStdString();
    for (const QString& hidden : {QStringLiteral("\u203A"), Part<QLabel>("EmptyHint")->text(),
                                  QStringLiteral("View issues")})
        EXPECT_FALSE(names.contains(hidden)) << hidden.toStdString();

    QAccessibleInterface* status =
        QAccessible::queryAccessibleInterface(Part<QLabel>("StatusTextBlock"));
    EXPECT_EQ(status->text(QAccessible::Name), Status());

    QAccessibleInterface* columns =
        QAccessible::queryAccessibleInterface(Part<QSplitter>("ContentColumns"));
    QStringList panes;
    for (int i = 0; i < columns->childCount(); ++i)
        panes.append(columns->child(i)->object()->objectName());
    EXPECT_EQ(panes.mid(0, 3),
              QStringList({"TreePaneBorder", "TreemapPaneBorder", "ListPaneBorder"}));

    // The tree's hidden header names no column "1".
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(Part<QTreeView>("TreePane"));
    for (int i = 0; i < tree->childCount(); ++i) {
        if (tree->child(i)->role() == QAccessible::ColumnHeader) {
            EXPECT_NE(tree->child(i)->text(QAccessible::Name), "1");
        }
    }
}

// Tab goes through the window in the order it shows: the tree, the path over the treemap, the
// treemap, the list; the strip that holds the path's segments is no stop of its own.
TEST_F(MainWindowTest, TabFollowsTheScreen)
{
    OpenActiveWithAllPanes();
    auto* tree = Part<QTreeView>("TreePane");
    auto* breadcrumb = Part<BreadcrumbBar>("Breadcrumb");
    // Into "a": a path of two segments, made after the window.
    ASSERT_TRUE(TreemapShows(Vm().RootNodeViewModel()->Node()));
    QTest::mouseClick(Part<TreemapControl>("TreemapHost"), Qt::LeftButton, {}, TilePoint("a"));
    ASSERT_EQ(Vm().Treemap()->BreadcrumbSegments().size(), 2u);
    tree->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), tree);
    QStringList stops;
    for (int i = 0; i < 50 && (i == 0 || QApplication::focusWidget() != tree); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        stops << (focused != breadcrumb && breadcrumb->isAncestorOf(focused)
                      ? QStringLiteral("segment")
                      : focused->objectName());
    }
    const qsizetype segments = qsizetype(Vm().Treemap()->BreadcrumbSegments().size());
    ASSERT_GT(segments, 0);
    EXPECT_EQ(stops.mid(0, segments + 2), QStringList(segments, QStringLiteral("segment")) +
                                              QStringList({"TreemapHost", "ListPane"}))
        << stops.join(' ').toStdString();
    EXPECT_FALSE(stops.contains(QStringLiteral("Breadcrumb")));
}

// Whatever way an item was chosen, the panes mark that item, and the Delete key, the menu's
// entries included, acts on it: the tree selects it when it is a folder (else the folder
// listed), the list selects its row when it shows it, and the treemap outlines it.
TEST_F(MainWindowTest, ItemCommandsActOnTheItemThePanesMark)
{
    OpenActiveWithAllPanes();
    m_dialogs->ConfirmAnswer = false;
    auto* tree = Part<QTreeView>("TreePane");
    auto* list = Part<QTableView>("ListPane");
    auto* treemap = Part<TreemapControl>("TreemapHost");
    auto* menu = Part<QMenu>("ItemContextMenu");
    auto* treeModel = static_cast<DirectoryTreeModel*>(tree->model());
    const QString root = Vm().RootNodeViewModel()->Name();

    // What the tree, the list and the treemap mark, and what Delete asks to delete.
    const auto marks = [&] {
        QStringList shown;
        const QModelIndexList treeRows = tree->selectionModel()->selectedIndexes();
        shown << (treeRows.size() == 1 ? treeModel->WrapperAt(treeRows[0])->Name() : "?");
        const QModelIndexList listRows = list->selectionModel()->selectedRows();
        shown << (listRows.isEmpty() ? QString()
                                     : Vm().ListRowsView()->RowAt(listRows[0].row())->Name());
        const TreemapViewModel& map = *Vm().Treemap();
        shown << (map.HighlightedNode()   ? QString::fromStdString(map.HighlightedNode()->Name())
                  : map.HighlightedFile() ? QString::fromStdString(map.HighlightedFile()->Name)
                                          : QString());
        const std::size_t asked = m_dialogs->Confirmations.size();
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        const bool confirmed = QTest::qWaitFor(
            [&] {
                return m_dialogs->Confirmations.size() > asked &&
                       !Vm().DeleteCommand()->IsRunning();
            },
            5000);
        shown << (confirmed ? m_dialogs->Confirmations.back().Name : QString("-"));
        return shown.join('|');
    };
    // A right-click on a tile whose menu is closed with Escape.
    const auto rightClickTile = [&](const char* name) {
        const QPoint point = TilePoint(name);
        QTest::mousePress(treemap, Qt::RightButton, {}, point);
        QTest::mouseRelease(treemap, Qt::RightButton, {}, point);
        emit treemap->customContextMenuRequested(point);
        EXPECT_TRUE(menu->isVisible()) << name;
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_FALSE(menu->isVisible()) << name;
    };
    ASSERT_TRUE(TreemapShows(Vm().RootNode()));

    // A folder row, then a folder tile beside it; a file tile inside a folder the list does not
    // show, then a file tile the list shows.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ListCell("a"));
    EXPECT_EQ(marks(), "a|a|a|a");
    rightClickTile("b");
    EXPECT_EQ(marks(), "b|b|b|b");
    rightClickTile("one");
    EXPECT_EQ(marks(), root + "||one|one");
    rightClickTile("big");
    EXPECT_EQ(marks(), root + "|big|big|big");
    rightClickTile("deep"); // a folder inside a
    EXPECT_EQ(marks(), "deep||deep|deep");

    // In a, the file row "one", then a right press on a's row in the tree, which the tree has
    // selected already.
    const DirectoryNodeViewModel::Ptr a =
        Vm().FindWrapperByPath(std::shared_ptr<core::DirectoryNode>(
                                   Vm().RootNode(), Vm().RootNode()->FindSubdirectory("a")),
                               false);
    ASSERT_TRUE(a);
    Vm().SetSelectedNode(a);
    ASSERT_GE(ListRow("one"), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ListCell("one"));
    EXPECT_EQ(marks(), "a|one|one|one");
    const QPoint treeRow = TreeRowPoint(tree, treeModel->IndexOf(a.get()));
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, treeRow);
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, treeRow);
    EXPECT_EQ(marks(), "a|||a");
}

// A click on a folder goes into it, also when the tree has it selected and the treemap outlines
// it because its row in the list is selected.
TEST_F(MainWindowTest, AClickGoesIntoTheFolderAlsoWhenItIsOnlyOutlined)
{
    OpenActiveWithAllPanes();
    auto* tree = Part<QTreeView>("TreePane");
    auto* list = Part<QTableView>("ListPane");
    auto* treemap = Part<TreemapControl>("TreemapHost");
    auto* treeModel = static_cast<DirectoryTreeModel*>(tree->model());
    const DirectoryNodeViewModel::Ptr root = Vm().RootNodeViewModel();
    for (const bool inTreemap : {true, false}) {
        Vm().SetSelectedNode(root);
        ASSERT_TRUE(TreemapShows(root->Node()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ListCell("a"));
        const DirectoryNodeViewModel::Ptr a = Vm().SelectedNode();
        ASSERT_EQ(a->Name(), "a");
        ASSERT_EQ(Vm().Treemap()->HighlightedNode(), a->Node());

        if (inTreemap) {
            QTest::mouseClick(treemap, Qt::LeftButton, {}, TilePoint("a"));
        } else {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              TreeRowPoint(tree, treeModel->IndexOf(a.get())));
        }
        EXPECT_EQ(Vm().Treemap()->CurrentRoot(), a) << inTreemap;
        EXPECT_EQ(Vm().ListRoot(), a) << inTreemap;
        EXPECT_EQ(Vm().SelectedItem(), std::static_pointer_cast<ISelectableItem>(a)) << inTreemap;
        EXPECT_FALSE(Vm().Treemap()->HighlightedNode()) << inTreemap;
        EXPECT_EQ(Vm().History().back(), a) << inTreemap;
    }
}

// Free space and an aggregate of small items have nothing a menu could act on: a right-click
// there opens none and leaves the selection alone.
TEST_F(MainWindowTest, NoMenuOnTilesWithoutAnItem)
{
    OpenActiveWithAllPanes();
    auto* list = Part<QTableView>("ListPane");
    auto* treemap = Part<TreemapControl>("TreemapHost");
    auto* menu = Part<QMenu>("ItemContextMenu");
    // a on the left half, an aggregate and free space on the right.
    const auto root = Vm().RootNode();
    core::DirectoryNode* a = root->FindSubdirectory("a");
    const double w = treemap->width();
    const double h = treemap->height();
    treemap->SetLayoutFunction([=](const TreemapControl::LayoutJob& job) {
        std::vector<TreemapTile> tiles(3);
        tiles[0].Kind = TileKind::Directory;
        tiles[0].Bounds = QRectF(0, 0, w / 2, h);
        tiles[0].Node = a;
        tiles[0].Parent = root.get();
        tiles[0].RawName = "a";
        tiles[1].Kind = TileKind::Aggregation;
        tiles[1].Bounds = QRectF(w / 2, 0, w / 4, h);
        tiles[1].AggregatedItemCount = 40;
        tiles[1].Parent = root.get();
        tiles[2].Kind = TileKind::FreeSpace;
        tiles[2].Bounds = QRectF(w * 3 / 4, 0, w / 4, h);
        tiles[2].Parent = root.get();
        return TreemapTileList(job.Root, std::move(tiles));
    });
    Vm().Treemap()->SetScanGeneration(Vm().Treemap()->ScanGeneration() + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return treemap->Tiles() && treemap->Tiles()->size() == 3 && !treemap->IsLayoutRunning();
    }));
    list->selectRow(ListRow("big"));
    const auto big = Vm().SelectedItem();
    ASSERT_EQ(big->Name(), "big");

    for (const double x : {w * 5 / 8, w * 7 / 8}) {
        const QPoint point(static_cast<int>(x), static_cast<int>(h / 2));
        QTest::mousePress(treemap, Qt::RightButton, {}, point);
        QTest::mouseRelease(treemap, Qt::RightButton, {}, point);
        emit treemap->customContextMenuRequested(point);
        EXPECT_FALSE(menu->isVisible()) << x;
        EXPECT_EQ(Vm().SelectedItem(), big) << x;
        EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1) << x;
    }
    // The folder beside them has its menu.
    const QPoint folder(static_cast<int>(w / 4), static_cast<int>(h / 2));
    QTest::mousePress(treemap, Qt::RightButton, {}, folder);
    QTest::mouseRelease(treemap, Qt::RightButton, {}, folder);
    emit treemap->customContextMenuRequested(folder);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(Vm().SelectedItem()->Name(), "a");
    menu->hide();
}

TEST_F(MainWindowTest, TreemapSecondaryClickSelectsWhatTheMenuActsOn)
{
    Open({Data()});
    ASSERT_TRUE(ScanDone());
    auto* treemap = Part<TreemapControl>("TreemapHost");
    ASSERT_TRUE(TreemapShows(Vm().RootNode())); // the finished tree, not a layout of the scan
    const auto pointOf = [&](const char* name) { return TilePoint(name); };
    auto* menu = Part<QMenu>("ItemContextMenu");

    // A directory: selected, not navigated to.
    QTest::mousePress(treemap, Qt::RightButton, {}, pointOf("a"));
    QTest::mouseRelease(treemap, Qt::RightButton, {}, pointOf("a"));
    ASSERT_NE(Vm().SelectedItem(), nullptr);
    EXPECT_EQ(Vm().SelectedItem()->FullPath(), Data() + "/a");
    EXPECT_TRUE(Vm().SelectedItem()->IsDirectory());
    EXPECT_EQ(Vm().Treemap()->CurrentRoot(), Vm().RootNodeViewModel());

    // A file: a row of its own, which the menu can open.
    QTest::mousePress(treemap, Qt::RightButton, {}, pointOf("big"));
    QTest::mouseRelease(treemap, Qt::RightButton, {}, pointOf("big"));
    ASSERT_NE(Vm().SelectedItem(), nullptr);
    EXPECT_EQ(Vm().SelectedItem()->FullPath(), Data() + "/big");
    EXPECT_TRUE(Vm().SelectedItemIsFile());
    emit treemap->customContextMenuRequested(pointOf("big"));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->findChild<QAction*>("OpenItem")->isVisible());
    menu->hide();

    // Reset zoom: the button and Escape.
    treemap->ZoomAt(QPointF(treemap->rect().center()), 4);
    Button("ResetZoomButton")->click();
    EXPECT_EQ(treemap->Viewport().Zoom(), 1);
    treemap->ZoomAt(QPointF(treemap->rect().center()), 4);
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    EXPECT_EQ(treemap->Viewport().Zoom(), 1);
}

// Closing with a worker stuck in a listing (a dead network mount) ends the process after about
// a second instead of joining it, and a settings change still pending is written first.
TEST_F(MainWindowTest, ClosingDuringAStuckScanEndsTheProcessWithoutJoiningIt)
{
    const auto child = [this] {
        Open();
        auto fs = std::make_shared<test::FakeFileSystem>();
        fs->AddFile("/held/f", 1);
        test::Gate stuck; // never opened
        fs->BeforeList = [&stuck](const std::string&) { stuck.Pass(); };
        QCoro::Task<> scan = Vm().OpenAsync("/held", fs);
        if (!QTest::qWaitFor([&] { return Vm().IsScanRunning(); }, 20000))
            std::_Exit(2);
        stuck.WaitArrived();
        Vm().SetListPaneVisible(true);
        m_window->close();
        std::_Exit(3); // the close came back: it would have joined the worker at exit
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(UserConfig::Load(ConfigPath()).ListPaneVisible);
}

// The same with a pool job stuck (a theme import or a plan read from a dead mount): once the
// window is gone, the application would wait for the pool without end.
TEST_F(MainWindowTest, ClosingWhileAPoolJobIsStuckEndsTheProcessWithoutWaitingForIt)
{
    const auto child = [this] {
        Open();
        test::Gate stuck; // never opened
        PoolJob::Start([&stuck] { stuck.Pass(); });
        stuck.WaitArrived();
        Vm().SetListPaneVisible(true);
        m_window->close();
        std::_Exit(3); // the close came back: the pool would have been waited for at exit
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(UserConfig::Load(ConfigPath()).ListPaneVisible);
}

// A treemap layout job (it measures labels with the application's fonts) held on the pool when
// the window closes, and another one asked for meanwhile: the held one ends within the close,
// and nothing starts after it, not even the one asked for. A job started once the window has
// closed would run while the application object goes.
TEST_F(MainWindowTest, ClosingStartsNoTreemapLayoutAfterTheOneItLetsEnd)
{
    const auto child = [this] {
        Open({Data()});
        if (!ScanDone() || !TreemapShows(Vm().RootNode()))
            std::_Exit(2);
        auto* treemap = Part<TreemapControl>("TreemapHost");
        auto held = std::make_shared<test::Gate>();
        auto layouts = std::make_shared<std::atomic<int>>(0);
        treemap->SetLayoutFunction([held, layouts](const TreemapControl::LayoutJob& job) {
            layouts->fetch_add(1);
            held->Pass();
            return TreemapTileList(job.Root, {});
        });
        TreemapViewModel& shown = *Vm().Treemap();
        shown.SetScanGeneration(shown.ScanGeneration() + 1);
        held->WaitArrived();
        shown.SetScanGeneration(shown.ScanGeneration() + 1);
        if (!treemap->IsLayoutPending())
            std::_Exit(2);

        // The held job goes on once the close has begun.
        MainWindowCloseWatcher opener([held] { held->Open(); });
        m_window->installEventFilter(&opener);
        m_window->close();
        // Its result arrives, and anything the close left queued runs.
        test::SettleEvents();
        const bool idle = QThreadPool::globalInstance()->waitForDone(0);
        std::_Exit(layouts->load() == 1 && idle && !treemap->IsLayoutRunning() ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

TEST_F(MainWindowTest, FindPartNamesTheMissingPart)
{
    QWidget window;
    QWidget wrongType(&window);
    wrongType.setObjectName("TreePane");
    try {
        MainWindow::FindPart<QTreeView>(&window, "TreeView", "TreePane");
        FAIL();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "TreeView 'TreePane' not found in window");
    }
}

} // namespace
} // namespace harkel::ui
