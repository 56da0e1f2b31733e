// The main window's construction: its services and view model, the lookups of its named parts,
// and the handlers of what bindings cannot express.
#include "UI/MainWindow.h"

#include "Core/Model/DirectoryNode.h"
#include "UI/App.h"
#include "UI/Controls/TreemapControl.h"
#include "UI/DirectoryTreeModel.h"
#include "UI/Util/BulkWorkThread.h"
#include "UI/Util/DeferredPlatformShell.h"
#include "UI/Util/FakeScanArgs.h"
#include "UI/Util/QtClipboard.h"
#include "UI/Util/Widgets/DataGridSelectionBridge.h"
#include "UI/Util/Widgets/QtDialogService.h"
#include "UI/Util/Widgets/QtFolderPicker.h"
#include "UI/Util/Widgets/SelectedRowAnchor.h"
#include "UI/Util/Widgets/TreeViewScrollLock.h"
#include "UI/ViewModels/FileOpsService.h"
#include "UI/ViewModels/ListRowViewModel.h"
#include "UI/ViewModels/ListRowsModel.h"
#include "UI/ViewModels/MainWindowViewModel.h"
#include "UI/ViewModels/ScanProgressViewModel.h"
#include "UI/ViewModels/TreemapViewModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTableView>
#include <QThreadPool>
#include <QTreeView>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <utility>

namespace harkel::ui {
namespace {

// The mouse's back and forward buttons over a window: a press runs the action and is taken, so
// that a view under the pointer does not also select what lies there (its double-click is taken
// too). Watches the application's events: pressed over a child, the press goes to that child.
class HistoryButtonFilter final : public QObject
{
public:
    HistoryButtonFilter(QWidget* window, std::function<void(bool back)> action)
        : QObject(window), m_window(window), m_action(std::move(action))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress &&
            event->type() != QEvent::MouseButtonDblClick)
            return false;
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const bool back = mouse->button() == Qt::BackButton;
        if (!back && mouse->button() != Qt::ForwardButton)
            return false;
        if (!Targets(watched))
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            // Both pressed at once: back.
            m_action(back || (mouse->buttons() & Qt::BackButton));
        }
        return true;
    }

private:
    bool Targets(QObject* watched) const
    {
        if (const auto* widget = qobject_cast<const QWidget*>(watched))
            return widget->window() == m_window;
        return watched == m_window->windowHandle();
    }

    QWidget* m_window;
    std::function<void(bool back)> m_action;
};

std::vector<std::string> ArgumentsOf(const MainWindow::Environment& environment)
{
    if (environment.Arguments)
        return *environment.Arguments;
    const App* app = App::Current();
    return app ? app->Arguments() : std::vector<std::string>();
}

} // namespace

MainWindow::MainWindow() : MainWindow(Environment{}) {}

MainWindow::MainWindow(Environment environment) : m_environment(std::move(environment))
{
    // 1. The widgets.
    BuildLayout();

    // 2. The platform shell; its desktop probes run on a thread of their own.
    m_shell = m_environment.Shell ? m_environment.Shell : std::make_shared<DeferredPlatformShell>();
    // 3. The dialogs.
    m_dialogs =
        m_environment.Dialogs ? m_environment.Dialogs : std::make_shared<QtDialogService>(this);
    // 4. The clipboard.
    m_clipboard =
        m_environment.Clipboard ? m_environment.Clipboard : std::make_shared<QtClipboard>();
    // 5. The file operations.
    m_fileOps = std::make_shared<FileOpsService>(m_shell, m_dialogs, m_clipboard);
    // 6. A folder picker over this window per Open.
    auto folderPickers = [this]() -> std::unique_ptr<IFolderPicker> {
        return std::make_unique<QtFolderPicker>(this);
    };
    // 7. The exit after an elevated relaunch: the event loop ends with 0.
    auto exit = [] { QCoreApplication::exit(0); };
    // 8. The theme manager.
    ThemeManager* themes = m_environment.Themes;
    if (!themes && App::Current())
        themes = App::Current()->ThemeManager();
    // 9. The view model, which loads the settings itself.
    m_viewModel = new MainWindowViewModel(
        {
            .FolderPickerFactory = std::move(folderPickers),
            .ConfigPath = m_environment.ConfigPath,
            .FileOps = m_fileOps,
            .Dialogs = m_dialogs,
            .Shell = m_shell,
            .ExitAction = std::move(exit),
            .Themes = themes,
            .Platform = {.CreateRealFileSystem = m_environment.CreateRealFileSystem},
        },
        this);
    Bind();

    // 10 to 19.
    Wire();

    // 20 and 21.
    PrepareFirstScan(ArgumentsOf(m_environment));
}

MainWindow::~MainWindow() = default;

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Closing ends the program. The workers get a second to end after their current directory,
    // and the pool's jobs (a theme import, a plan read, a stat for the properties) what is left
    // of it, and the thread kept for big lists its last list. One stuck in a system call (a dead
    // network mount) is never joined: the settings are written, and the process ends here,
    // without the destructors that would wait for it (the application's own waits for the pools
    // without a limit) or that a thread still probing the desktop could race. What the window's
    // last turns start after this has the rest of the second (App::EndRun).
    m_exitDeadline = QDeadlineTimer(std::chrono::seconds(1));
    const QDeadlineTimer deadline = *m_exitDeadline;
    // Its jobs draw with fonts and images, which must not outlive the application.
    m_treemap->StopLayouts();
    const auto* deferred = dynamic_cast<const DeferredPlatformShell*>(m_shell.get());
    const bool probing = deferred && !deferred->IsReady();
    const bool scansEnded = m_viewModel->StopScansForExit(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()));
    if (!scansEnded || probing ||
        !QThreadPool::globalInstance()->waitForDone(static_cast<int>(deadline.remainingTime())) ||
        !BulkWorkThread::Pool()->waitForDone(static_cast<int>(deadline.remainingTime()))) {
        m_viewModel->FlushSettings();
        std::_Exit(0);
    }
}

void MainWindow::Wire()
{
    auto* tree = FindPart<QTreeView>(this, "TreeView", QStringLiteral("TreePane"));
    TreeViewScrollLock::Attach(tree);

    auto* status = FindPart<QLabel>(this, "TextBlock", QStringLiteral("StatusTextBlock"));
    status->installEventFilter(this);
    connect(m_viewModel->Progress(), &ViewModelBase::PropertyChanged, this,
            [this](const QString& name) {
                // Read when the update runs, not when the count was announced.
                if (name == ScanProgressViewModel::IssueCountProperty)
                    QMetaObject::invokeMethod(this, &MainWindow::UpdateStatusCursor,
                                              Qt::QueuedConnection);
            });

    auto* columns = FindPart<QSplitter>(this, "Grid", QStringLiteral("ContentColumns"));
    connect(columns, &QSplitter::splitterMoved, this, &MainWindow::OnSplitterMoved);
    // A resized splitter would share out the change by its own rules: pixel columns keep their
    // width, the star column takes the change.
    columns->installEventFilter(this);

    new HistoryButtonFilter(this, [this](bool back) {
        if (back)
            m_viewModel->NavigateBack();
        else
            m_viewModel->NavigateForward();
    });

    auto* treemap = FindPart<TreemapControl>(this, "TreemapControl", QStringLiteral("TreemapHost"));
    auto* resetZoom = FindPart<QAbstractButton>(this, "Button", QStringLiteral("ResetZoomButton"));
    connect(resetZoom, &QAbstractButton::clicked, treemap, &TreemapControl::ResetZoom);
    connect(m_resetZoomKey, &QAction::triggered, treemap, &TreemapControl::ResetZoom);
    treemap->TileSecondaryClicked = [this](const TreemapTile* tile) {
        OnTileSecondaryClicked(tile);
    };
    connect(treemap, &QWidget::customContextMenuRequested, this,
            [this, treemap](const QPoint& position) { ShowItemContextMenu(treemap, position); });

    // Right presses are seen before the view handles them, so the item under the pointer is
    // the selection by the time the context menu opens.
    tree = FindPart<QTreeView>(this, "TreeView", QStringLiteral("TreePane"));
    tree->viewport()->installEventFilter(this);
    // A click goes into the folder, also into the one the tree has selected already.
    connect(tree, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        m_viewModel->GoIntoDirectory(m_treeModel->WrapperPtrAt(index));
    });

    auto* list = FindPart<QTableView>(this, "DataGrid", QStringLiteral("ListPane"));
    DataGridSelectionBridge::Attach(list, m_viewModel);
    SelectedRowAnchor::Attach(list);
    list->viewport()->installEventFilter(this);
    // A double click or Enter on a row goes into its folder, or opens its file.
    connect(list, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        m_viewModel->ActivateListRow(
            index.data(ListRowsModel::RowRole).value<ListRowsModel::RowPtr>());
    });

    connect(tree, &QWidget::customContextMenuRequested, this,
            [this, tree](const QPoint& position) { ShowItemContextMenu(tree, position); });
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& position) { ShowItemContextMenu(list, position); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton)
            break;
        if (watched == m_tree->viewport())
            OnTreeRightPress(mouse->position().toPoint());
        else if (watched == m_list->viewport())
            OnListRightPress(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease:
        if (watched == m_statusText)
            OnStatusReleased();
        break;
    case QEvent::Resize:
        if (watched == m_contentColumns)
            ApplyColumnWidths();
        // The tree's one column fits its widest row but spans the pane at least, so that a
        // selected row is marked across the whole pane.
        else if (watched == m_tree->viewport())
            m_tree->header()->setMinimumSectionSize(m_tree->viewport()->width());
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::UpdateStatusCursor()
{
    if (m_viewModel->Progress()->IssueCount() > 0)
        m_statusText->setCursor(Qt::PointingHandCursor);
    else
        m_statusText->unsetCursor();
}

void MainWindow::OnStatusReleased()
{
    // The command's own test is not asked: the count decides.
    if (m_viewModel->Progress()->IssueCount() > 0)
        m_viewModel->ShowScanIssuesCommand()->Execute();
}

void MainWindow::OnSplitterMoved()
{
    // Only pixel widths are the user's: a star column (a lone pane) or a hidden one reports
    // nothing.
    if (m_viewModel->TreeColumnWidth().IsPixel() && m_treePane->isVisible())
        m_viewModel->NotifyTreePaneWidthChanged(m_treePane->width());
    if (m_viewModel->ListColumnWidth().IsPixel() && m_listPane->isVisible())
        m_viewModel->NotifyListPaneWidthChanged(m_listPane->width());
}

void MainWindow::OnTreeRightPress(const QPoint& position)
{
    // As a click: also the directory the tree has selected already becomes the selected item.
    m_viewModel->GoIntoDirectory(m_treeModel->WrapperPtrAt(m_tree->indexAt(position)));
}

void MainWindow::OnListRightPress(const QPoint& position)
{
    const QModelIndex index = m_list->indexAt(position);
    if (auto row = index.data(ListRowsModel::RowRole).value<ListRowsModel::RowPtr>())
        m_viewModel->SetSelectedItem(std::move(row));
}

void MainWindow::OnTileSecondaryClicked(const TreemapTile* tile)
{
    // Selected as in the list, not navigated to, and so outlined in the treemap. A tile with
    // nothing to act on (free space, an aggregate, empty space, a directory the tree does not
    // hold yet) changes nothing and gets no menu.
    // The tiles' nodes live as long as their tile list; shared through it, they keep their tree.
    const std::shared_ptr<const TreemapTileList>& tiles = m_treemap->Tiles();
    bool selected = false;
    if (tile && tiles && tile->Kind == TileKind::Directory && tile->Node)
        selected = m_viewModel->SelectTreemapDirectory(tiles->Share(tile->Node));
    else if (tile && tiles && tile->Kind == TileKind::File && tile->Parent)
        selected = m_viewModel->SelectTreemapFile(tiles->Share(tile->Parent), tile->RawName,
                                                  tile->SizeBytes);
    m_treemapPressSelected = selected;
}

void MainWindow::ShowItemContextMenu(QWidget* view, const QPoint& position)
{
    // The tree and the list have the menu on their items only, the treemap on the tiles whose
    // item its secondary press selected (a menu from the keyboard acts on the selected item).
    auto* itemView = qobject_cast<QAbstractItemView*>(view);
    if (itemView && !itemView->indexAt(position).isValid())
        return;
    if (view == m_treemap && !std::exchange(m_treemapPressSelected, std::nullopt).value_or(true))
        return;
    const QPoint global =
        itemView ? itemView->viewport()->mapToGlobal(position) : view->mapToGlobal(position);
    m_itemContextMenu->popup(global);
}

} // namespace harkel::ui
