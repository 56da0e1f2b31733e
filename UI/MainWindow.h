#pragma once

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTableView;
class QToolButton;
class QTreeView;

namespace harkel::core {
class IFileSystem;
class IPlatformShell;
} // namespace harkel::core

namespace harkel::ui {

class BreadcrumbBar;
class DirectoryTreeModel;
class FileOpsService;
class IClipboard;
class IDialogService;
class MainWindowViewModel;
class ThemeManager;
class TreemapControl;
struct TreemapTile;
struct FakeScanArgs;

// The program's one main window; closing it ends the program.
//
// Toolbar, issues banner, the three panes side by side (directory tree, treemap with its
// breadcrumb, list of the selected directory) in a splitter, and the status bar with its
// progress bar, all bound to a MainWindowViewModel; the item context menu of the three panes;
// the Delete key.
//
// The window builds its services (platform shell, dialogs, clipboard, file operations, folder
// pickers) and the view model itself, and once it is first shown starts the first scan from the
// command line: the plan of "--fake-scan", else the first argument that names a directory.
//
// Its code is split by concern: MainWindow.cpp (construction, services, and the handlers of
// what bindings cannot express: pointer buttons, the status text, splitter drags, right presses
// in the tree and the list, the treemap's secondary click), MainWindowLayout.cpp (the widgets),
// MainWindowBindings.cpp (the view model's properties and commands on the widgets) and
// MainWindowFirstScan.cpp.
//
// UI thread only. Owns the view model (a child).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // What the window builds on; empty members take the real thing. Tests replace them.
    struct Environment
    {
        // The command line after the program's own path, as bytes; absent: the running App's.
        std::optional<std::vector<std::string>> Arguments;
        // Where the settings are read and saved; absent: the user's settings file.
        std::optional<QString> ConfigPath;
        std::shared_ptr<core::IPlatformShell> Shell;
        std::shared_ptr<IDialogService> Dialogs;
        std::shared_ptr<IClipboard> Clipboard;
        // Absent: the running App's.
        ThemeManager* Themes = nullptr;
        // The file system of Open, Open disk and Rescan. Absent: a new RealFileSystem each time.
        std::function<std::shared_ptr<const core::IFileSystem>()> CreateRealFileSystem;
    };

    MainWindow();
    explicit MainWindow(Environment environment);
    ~MainWindow() override;

    MainWindowViewModel* ViewModel() const { return m_viewModel; }
    // Once closed: when what the program still has to do must have ended (a second after the
    // close). Absent before.
    const std::optional<QDeadlineTimer>& ExitDeadline() const { return m_exitDeadline; }
    const std::shared_ptr<IDialogService>& Dialogs() const { return m_dialogs; }

    // The first argument that does not begin with '-' and names an existing directory, made
    // absolute (relative to the working directory, "." and ".." resolved); absent when none does.
    // The bytes of the argument are kept: a name that is not UTF-8 is found as it was given.
    static std::optional<std::string>
    ResolveInitialFolder(const std::vector<std::string>& arguments);

    // A named part of the window, of its type; throws std::logic_error "<kind> '<name>' not
    // found in window" when there is none (kind: the part's role, such as "TreeView").
    template <typename T>
    static T* FindPart(const QWidget* window, const char* kind, const QString& name)
    {
        T* part = window->findChild<T*>(name);
        if (!part)
            throw std::logic_error(std::string(kind) + " '" + name.toStdString() +
                                   "' not found in window");
        return part;
    }

protected:
    void showEvent(QShowEvent* event) override;
    // Closing never waits long for the scan: see MainWindowViewModel::StopScansForExit.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MainWindowLayout.cpp
    void BuildLayout();
    QWidget* BuildToolbar();
    QWidget* BuildBanner();
    QWidget* BuildContent();
    QWidget* BuildTreePane();
    QWidget* BuildTreemapPane();
    QWidget* BuildListPane();
    QWidget* BuildStatusBar();
    void BuildContextMenu();

    // MainWindowBindings.cpp
    void Bind();
    void BindToolbar();
    void BindBanner();
    void BindPanes();
    void BindTree();
    void BindList();
    void BindStatusBar();
    void BindContextMenu();
    void ApplyColumnWidths();

    // MainWindow.cpp
    void Wire();
    void UpdateStatusCursor();
    void OnStatusReleased();
    void OnSplitterMoved();
    void OnTreeRightPress(const QPoint& position);
    void OnListRightPress(const QPoint& position);
    void OnTileSecondaryClicked(const TreemapTile* tile);
    void ShowItemContextMenu(QWidget* view, const QPoint& position);

    // MainWindowFirstScan.cpp
    void PrepareFirstScan(const std::vector<std::string>& arguments);
    void StartFirstScan();
    QCoro::Task<> ShowTestOptionErrorAsync(QString error);
    QCoro::Task<> ScanPlanAsync(FakeScanArgs args);
    QCoro::Task<> ScanInitialFolderAsync(std::string folder);

    Environment m_environment;
    std::shared_ptr<core::IPlatformShell> m_shell;
    std::shared_ptr<IDialogService> m_dialogs;
    std::shared_ptr<IClipboard> m_clipboard;
    std::shared_ptr<FileOpsService> m_fileOps;
    MainWindowViewModel* m_viewModel = nullptr; // child

    // Parts, owned by the window.
    QFrame* m_toolbar = nullptr;
    QFrame* m_banner = nullptr;
    QLabel* m_bannerMessage = nullptr;
    QAbstractButton* m_relaunchButton = nullptr;
    QAbstractButton* m_viewIssuesButton = nullptr;
    QAbstractButton* m_dismissButton = nullptr;
    QToolButton* m_settingsButton = nullptr;
    QToolButton* m_freeSpaceToggle = nullptr;
    QSplitter* m_contentColumns = nullptr;
    QWidget* m_treePane = nullptr;
    QWidget* m_treemapPane = nullptr;
    QWidget* m_listPane = nullptr;
    QTreeView* m_tree = nullptr;
    QTableView* m_list = nullptr;
    TreemapControl* m_treemap = nullptr;
    BreadcrumbBar* m_breadcrumb = nullptr;
    QLabel* m_emptyHint = nullptr;
    QLabel* m_statusText = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QMenu* m_itemContextMenu = nullptr;
    QAction* m_deleteKey = nullptr;
    QAction* m_upKey = nullptr;
    QAction* m_resetZoomKey = nullptr;
    DirectoryTreeModel* m_treeModel = nullptr;

    // Whether the treemap's last secondary press selected the item of its tile; taken by the
    // context menu request that follows it.
    std::optional<bool> m_treemapPressSelected;

    // Set while the view model's selected node moves the tree's selection, so that the tree's
    // own selection change is not taken back.
    bool m_syncingTreeSelection = false;

    std::optional<QDeadlineTimer> m_exitDeadline; // set by the close

    // The first scan, started when the window is first shown.
    bool m_firstShown = false;
    std::optional<QString> m_testOptionError;
    std::unique_ptr<FakeScanArgs> m_testOptions;
    std::optional<std::string> m_initialFolder;
};

} // namespace harkel::ui
