// The main window's bindings: the view model's properties and commands on the widgets, and the
// widgets' changes back where a binding goes both ways.
#include "UI/BreadcrumbBar.h"
#include "UI/Controls/TreemapControl.h"
#include "UI/DirectoryTreeModel.h"
#include "UI/MainWindow.h"
#include "UI/Util/Widgets/Binding.h"
#include "UI/ViewModels/ListRowsModel.h"
#include "UI/ViewModels/MainWindowViewModel.h"
#include "UI/ViewModels/ScanIssuesBannerViewModel.h"
#include "UI/ViewModels/ScanProgressViewModel.h"
#include "UI/ViewModels/TreemapViewModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cmath>

namespace harkel::ui {
namespace {

// The list's fixed columns; Name takes what is left.
constexpr int SizeColumnWidth = 80;
constexpr int ItemsColumnWidth = 60;
constexpr int PercentColumnWidth = 80;

// The progress bar's steps between empty and full.
constexpr int ProgressSteps = 1000;

// A two-way flag: the toggle follows the view model, and the view model takes the toggle's.
void BindToggle(QAbstractButton* toggle, MainWindowViewModel* viewModel, const QString& name,
                bool (MainWindowViewModel::*get)() const, void (MainWindowViewModel::*set)(bool))
{
    Binding::OneWay(viewModel, {name}, toggle,
                    [toggle, viewModel, get] { toggle->setChecked((viewModel->*get)()); });
    QObject::connect(toggle, &QAbstractButton::toggled, viewModel,
                     [viewModel, set](bool checked) { (viewModel->*set)(checked); });
}

int Pixels(double value)
{
    return std::isfinite(value) ? static_cast<int>(std::lround(std::max(value, 0.0))) : 0;
}

} // namespace

void MainWindow::Bind()
{
    setWindowTitle(m_viewModel->Title()); // never changes, so nothing announces it
    Binding::Command(m_deleteKey, m_viewModel->DeleteCommand());
    Binding::Command(m_upKey, m_viewModel->UpCommand());
    BindToolbar();
    BindBanner();
    BindPanes();
    BindTree();
    BindList();
    BindStatusBar();
    BindContextMenu();
}

void MainWindow::BindToolbar()
{
    MainWindowViewModel* vm = m_viewModel;
    const auto button = [this](const char* name) {
        return FindPart<QAbstractButton>(this, "Button", QLatin1String(name));
    };
    Binding::Command(button("OpenDiskButton"), vm->OpenDiskCommand());
    Binding::Command(button("OpenButton"), vm->OpenCommand());
    Binding::Command(button("RescanButton"), vm->RescanCommand());
    Binding::Command(button("StopButton"), vm->StopCommand());
    Binding::Command(button("UpButton"), vm->UpCommand());
    BindToggle(button("TreePaneToggle"), vm, MainWindowViewModel::TreePaneVisibleProperty,
               &MainWindowViewModel::TreePaneVisible, &MainWindowViewModel::SetTreePaneVisible);
    BindToggle(button("TreemapPaneToggle"), vm, MainWindowViewModel::MiddlePaneVisibleProperty,
               &MainWindowViewModel::MiddlePaneVisible, &MainWindowViewModel::SetMiddlePaneVisible);
    BindToggle(button("ListPaneToggle"), vm, MainWindowViewModel::ListPaneVisibleProperty,
               &MainWindowViewModel::ListPaneVisible, &MainWindowViewModel::SetListPaneVisible);
    BindToggle(m_freeSpaceToggle, vm, MainWindowViewModel::FreeSpaceVisibleProperty,
               &MainWindowViewModel::FreeSpaceVisible, &MainWindowViewModel::SetFreeSpaceVisible);
    Binding::Command(m_settingsButton, vm->OpenSettingsCommand());
}

void MainWindow::BindBanner()
{
    ScanIssuesBannerViewModel* banner = m_viewModel->Banner();
    // The message and the relaunch offer change once the platform shell's probes have ended.
    Binding::OneWay(banner,
                    {ScanIssuesBannerViewModel::IsVisibleProperty,
                     ScanIssuesBannerViewModel::MessageProperty,
                     ScanIssuesBannerViewModel::CanRelaunchElevatedProperty},
                    m_banner, [this, banner] {
                        m_bannerMessage->setText(banner->Message());
                        m_relaunchButton->setVisible(banner->CanRelaunchElevated());
                        m_banner->setVisible(banner->IsVisible());
                    });
    Binding::Command(m_relaunchButton, banner->RelaunchElevatedCommand());
    Binding::Command(m_viewIssuesButton, m_viewModel->ShowScanIssuesCommand());
    Binding::Command(m_dismissButton, banner->DismissCommand());
}

void MainWindow::BindPanes()
{
    Binding::OneWay(
        m_viewModel,
        {MainWindowViewModel::TreePaneVisibleProperty,
         MainWindowViewModel::MiddlePaneVisibleProperty,
         MainWindowViewModel::ListPaneVisibleProperty, MainWindowViewModel::TreeColumnWidthProperty,
         MainWindowViewModel::TreeSplitterVisibleProperty,
         MainWindowViewModel::TreeSplitterWidthProperty,
         MainWindowViewModel::MiddleColumnWidthProperty,
         MainWindowViewModel::ListSplitterVisibleProperty,
         MainWindowViewModel::ListSplitterWidthProperty,
         MainWindowViewModel::ListColumnWidthProperty, MainWindowViewModel::ListPaneColumnProperty},
        m_contentColumns, [this] { ApplyColumnWidths(); });

    TreemapViewModel* treemap = m_viewModel->Treemap();
    m_treemap->SetViewModel(treemap);
    m_breadcrumb->SetCommand(treemap->DrillToCommand());
    Binding::OneWay(treemap, {TreemapViewModel::BreadcrumbSegmentsProperty}, m_breadcrumb,
                    [this, treemap] { m_breadcrumb->SetSegments(treemap->BreadcrumbSegments()); });
    Binding::OneWay(
        treemap, {TreemapViewModel::CurrentRootProperty}, m_breadcrumb,
        [this, treemap] { m_breadcrumb->setVisible(treemap->CurrentRoot() != nullptr); });
    Binding::OneWay(m_viewModel, {MainWindowViewModel::RootNodeProperty}, m_emptyHint,
                    [this] { m_emptyHint->setVisible(m_viewModel->RootNode() == nullptr); });
}

void MainWindow::ApplyColumnWidths()
{
    // The grid's five columns over a splitter of three panes: a pixel column is a pane of that
    // width that keeps it when the window is resized, the star column the pane that takes the
    // rest. The list beside a hidden treemap moves into the middle column, so it takes the rest.
    // The splitter shows a handle between two shown panes, which is where the two grid
    // splitters show.
    const MainWindowViewModel& vm = *m_viewModel;
    const bool listInMiddle = vm.ListPaneColumn() != 4;
    const GridLength tree = vm.TreeColumnWidth();
    const GridLength middle = vm.MiddleColumnWidth();
    const GridLength list = listInMiddle ? middle : vm.ListColumnWidth();

    m_treePane->setVisible(vm.TreePaneVisible());
    m_treemapPane->setVisible(vm.MiddlePaneVisible());
    m_listPane->setVisible(vm.ListPaneVisible());

    const bool treemapInMiddle = vm.MiddlePaneVisible();
    m_contentColumns->setStretchFactor(0, tree.IsStar() ? 1 : 0);
    m_contentColumns->setStretchFactor(1, treemapInMiddle && middle.IsStar() ? 1 : 0);
    m_contentColumns->setStretchFactor(2, listInMiddle && list.IsStar() ? 1 : 0);

    // The star pane gets what the pixel panes leave; the splitter spreads any error of this
    // guess (before the first layout the splitter's width is not final) over the star pane.
    const int total = std::max(m_contentColumns->width(), 1);
    const int treeWidth = tree.IsStar() ? 0 : Pixels(tree.Value);
    const int listWidth = list.IsStar() ? 0 : Pixels(list.Value);
    const int rest = std::max(total - treeWidth - listWidth, 1);
    m_contentColumns->setSizes({tree.IsStar() ? rest : treeWidth, treemapInMiddle ? rest : 0,
                                list.IsStar() ? rest : listWidth});
}

void MainWindow::BindTree()
{
    MainWindowViewModel* vm = m_viewModel;
    m_treeModel->FollowExpansion(m_tree);
    Binding::OneWay(vm, {MainWindowViewModel::RootNodesProperty}, m_tree,
                    [this, vm] { m_treeModel->SetRoots(vm->RootNodes()); });

    // Selected item ⇄ SelectedNode.
    Binding::OneWay(vm, {MainWindowViewModel::SelectedNodeProperty}, m_tree, [this, vm] {
        const DirectoryNodeViewModel::Ptr& node = vm->SelectedNode();
        const QModelIndex index = node ? m_treeModel->IndexOf(node.get()) : QModelIndex();
        m_syncingTreeSelection = true;
        // A directory reached in the treemap or the list shows in the tree: its branch opens.
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            m_tree->expand(parent);
        if (index.isValid())
            m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        else
            m_tree->selectionModel()->clearSelection();
        m_syncingTreeSelection = false;
    });
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, vm, [this, vm] {
        if (m_syncingTreeSelection)
            return;
        // A selection that empties (rows gone with a new scan) leaves the view model alone.
        const QModelIndexList selected = m_tree->selectionModel()->selectedIndexes();
        if (DirectoryNodeViewModel::Ptr node =
                selected.isEmpty() ? nullptr : m_treeModel->WrapperPtrAt(selected.first()))
            vm->SetSelectedNode(std::move(node));
    });
}

void MainWindow::BindList()
{
    MainWindowViewModel* vm = m_viewModel;
    // The view model keeps one rows model, sorted in place; the header shows its sort, and a
    // click on a header sorts it (and so saves the sort).
    Binding::OneWay(vm, {MainWindowViewModel::ListRowsViewProperty}, m_list, [this, vm] {
        ListRowsModel* rows = vm->ListRowsView();
        if (m_list->model() != rows) {
            m_list->setModel(rows);
            QHeaderView* header = m_list->horizontalHeader();
            header->setStretchLastSection(false);
            header->setSectionResizeMode(QHeaderView::Interactive);
            header->setSectionResizeMode(ListRowsModel::NameColumn, QHeaderView::Stretch);
            header->resizeSection(ListRowsModel::SizeColumn, SizeColumnWidth);
            header->resizeSection(ListRowsModel::ItemsColumn, ItemsColumnWidth);
            header->resizeSection(ListRowsModel::PercentColumn, PercentColumnWidth);
        }
        // Before sorting is on: turning it on sorts by the indicator.
        m_list->horizontalHeader()->setSortIndicator(rows->SortColumn(), rows->SortOrder());
        m_list->setSortingEnabled(true);
    });
}

void MainWindow::BindStatusBar()
{
    ScanProgressViewModel* progress = m_viewModel->Progress();
    Binding::OneWay(progress, {ScanProgressViewModel::StatusTextProperty}, m_statusText,
                    [this, progress] { m_statusText->setText(progress->StatusText()); });
    // The share of the drive counted so far; a scan whose total is unknown (a folder) shows a
    // busy bar while it runs, so that a long scan is seen to be working.
    Binding::OneWay(
        progress,
        {ScanProgressViewModel::ProgressProperty, ScanProgressViewModel::HasProgressProperty,
         ScanProgressViewModel::IsScanningProperty},
        m_progressBar, [this, progress] {
            const bool known = progress->HasProgress();
            m_progressBar->setRange(0, known ? ProgressSteps : 0);
            if (known) {
                m_progressBar->setValue(static_cast<int>(
                    std::lround(std::clamp(progress->Progress(), 0.0, 1.0) * ProgressSteps)));
            }
            m_progressBar->setVisible(known || progress->IsScanning());
        });
}

void MainWindow::BindContextMenu()
{
    MainWindowViewModel* vm = m_viewModel;
    const auto item = [this](const char* name) {
        auto* action = m_itemContextMenu->findChild<QAction*>(QLatin1String(name));
        Q_ASSERT(action);
        return action;
    };
    QAction* open = item("OpenItem");
    Binding::Command(open, vm->OpenFileCommand());
    Binding::OneWay(vm, {MainWindowViewModel::SelectedItemIsFileProperty}, open,
                    [open, vm] { open->setVisible(vm->SelectedItemIsFile()); });
    Binding::Command(item("OpenFolderItem"), vm->OpenFolderCommand());
    Binding::Command(item("DeleteItem"), vm->DeleteCommand());
    Binding::Command(item("PropertiesItem"), vm->PropertiesCommand());
    Binding::Command(item("CopyPathItem"), vm->CopyPathCommand());
}

} // namespace harkel::ui
