#pragma once

#include "Core/Platform/AsyncResult.h"
#include "Core/Scanning/ScanResult.h"
#include "UI/Util/SettingsWriter.h"
#include "UI/Util/UserConfig.h"
#include "UI/ViewModels/AsyncRelayCommand.h"
#include "UI/ViewModels/DirectoryNodeViewModel.h"
#include "UI/ViewModels/DriveStats.h"
#include "UI/ViewModels/GridLength.h"
#include "UI/ViewModels/NavigationHistory.h"
#include "UI/ViewModels/PaneLayout.h"
#include "UI/ViewModels/RelayCommand.h"
#include "UI/ViewModels/ViewModelBase.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace harkel::core {
class DirectoryNode;
class IFileSystem;
class IMountEnumerator;
class IPlatformShell;
class ScanSession;
struct ScanOptions;
struct ScanProgress;
} // namespace harkel::core

namespace harkel::ui {

class DispatcherCoalescer;
class FileOpsService;
class IDialogService;
class IFolderPicker;
class ISelectableItem;
class ListRowViewModel;
class ListRowsModel;
class ScanIssuesBannerViewModel;
class ScanProgressViewModel;
class ThemeManager;
class TreemapViewModel;

// What MainWindowViewModel reaches outside itself. Empty members take the real thing; tests
// replace them.
struct MainWindowPlatform
{
    // MountEnumeratorFactory::Create.
    std::function<std::unique_ptr<core::IMountEnumerator>()> CreateMountEnumerator = {};
    // TryGetDriveStats. Called on the thread pool.
    std::function<std::optional<DriveStats>(const std::string& path)> GetDriveStats = {};
    // VolumeIdResolver::Resolve. Called on the thread pool.
    std::function<std::optional<std::int64_t>(const std::string& path)> ResolveVolumeId = {};
    // A new RealFileSystem, for Open, Open disk and Rescan.
    std::function<std::shared_ptr<const core::IFileSystem>()> CreateRealFileSystem = {};
    // A monotonic clock in milliseconds, for the refresh throttle.
    std::function<std::int64_t()> MonotonicMilliseconds = {};
    // How long the mount and disk enumeration (with the volume id and the drive statistics) may
    // take before it counts as failed; a call stuck on a dead network mount is abandoned.
    std::chrono::milliseconds EnumerationDeadline = std::chrono::seconds(3);
    // How long reading the mount table alone (the pseudo file systems to leave out, the mounts
    // without their sizes) may take; it runs apart from the rest, so a stuck file system never
    // costs the automatic exclusions.
    std::chrono::milliseconds MountTableDeadline = std::chrono::seconds(3);
    // The 33 ms refresh timer; tests call TickRefresh themselves.
    bool StartRefreshTimer = true;
};

// The services MainWindowViewModel is built on. Every member may stay empty.
struct MainWindowServices
{
    // Asked once per Open command; without one the command fails ("Folder picker not
    // configured. …").
    std::function<std::unique_ptr<IFolderPicker>()> FolderPickerFactory = {};
    // The settings. Absent: loaded from ConfigPath (default: UserConfig::DefaultConfigPath())
    // and saved there. Given without a ConfigPath: never saved.
    std::optional<UserConfig> Config = {};
    std::optional<QString> ConfigPath = {};
    std::shared_ptr<FileOpsService> FileOps = {};
    std::shared_ptr<IDialogService> Dialogs = {};
    // Kept by the issues banner only.
    std::shared_ptr<core::IPlatformShell> Shell = {};
    // Ends the program; run after a successful elevated relaunch.
    std::function<void()> ExitAction = {};
    // Null: the settings list only the configured theme. Must outlive the view model.
    ThemeManager* Themes = nullptr;
    MainWindowPlatform Platform = {};
};

// The main window's view model and the owner of the current scan: opening a folder or disk,
// stopping and rescanning; the refresh that carries the live size tree into the tree, the list
// and the treemap while workers still write it; one selection shared by the three panes, with
// back and forward history; the panes and their widths, saved to the settings; the list's
// sort; and the commands on the selected item. Settings: a copy of UserConfig of its own,
// replaced by changed copies and saved on every change of the panes, their widths, the list's
// sort or a settings-dialog value, by a writer thread (the newest record wins); destroying this
// object finishes a pending save.
//
// Threads: UI thread only, except three hand-offs. Mount enumeration, the volume id and the
// drive statistics (statvfs can hang on a dead network mount) run on a thread of their own
// (never the pool, which the list's row jobs need) and are awaited for at most
// EnumerationDeadline; a stuck one is abandoned and counts as failed. The root's Updated
// handler, raised by every worker on every count, only stores an atomic dirty flag; the 33 ms
// refresh timer (at most every 250 ms during a scan) pulls the changes. Progress reports, raised
// on the scan's own thread, are posted in order to this object (queued invocations, never one
// per file or directory) and dropped on arrival when their session has been replaced.
//
// Ownership: it owns the current session and every replaced session whose run has not ended yet (a
// replaced scan is stopped, not waited for, and released when its run ends). The tree is held
// through the session's shared root: wrappers, rows and the history hold aliasing pointers into it,
// so it lives while anything shows it. Destroying this object stops every scan and joins its
// threads (each worker ends after the directory it is listing), so no handler outlives it;
// operations still waiting (OpenAsync, the commands) end quietly when they resume. Closing the
// program must not wait for a worker stuck in a system call: see StopScansForExit.
class MainWindowViewModel final : public ViewModelBase
{
    Q_OBJECT

public:
    using NodePtr = std::shared_ptr<core::DirectoryNode>;
    using ItemPtr = std::shared_ptr<ISelectableItem>;
    using FolderPickerFactory = std::function<std::unique_ptr<IFolderPicker>()>;
    using Platform = MainWindowPlatform;

    // The names this view model announces its properties by.
    static inline const QString RootNodeProperty = QStringLiteral("RootNode");
    static inline const QString RootNodeViewModelProperty = QStringLiteral("RootNodeViewModel");
    static inline const QString RootNodesProperty = QStringLiteral("RootNodes");
    static inline const QString SelectedNodeProperty = QStringLiteral("SelectedNode");
    static inline const QString SelectedItemProperty = QStringLiteral("SelectedItem");
    static inline const QString SelectedItemIsFileProperty = QStringLiteral("SelectedItemIsFile");
    static inline const QString ListRootProperty = QStringLiteral("ListRoot");
    static inline const QString ListRowsViewProperty = QStringLiteral("ListRowsView");
    static inline const QString ListSortColumnProperty = QStringLiteral("ListSortColumn");
    static inline const QString ListSortDescendingProperty = QStringLiteral("ListSortDescending");
    static inline const QString TreePaneVisibleProperty = QStringLiteral("TreePaneVisible");
    static inline const QString MiddlePaneVisibleProperty = QStringLiteral("MiddlePaneVisible");
    static inline const QString ListPaneVisibleProperty = QStringLiteral("ListPaneVisible");
    static inline const QString FreeSpaceVisibleProperty = QStringLiteral("FreeSpaceVisible");
    static inline const QString TreeColumnWidthProperty = QStringLiteral("TreeColumnWidth");
    static inline const QString TreeSplitterVisibleProperty = QStringLiteral("TreeSplitterVisible");
    static inline const QString TreeSplitterWidthProperty = QStringLiteral("TreeSplitterWidth");
    static inline const QString MiddleColumnWidthProperty = QStringLiteral("MiddleColumnWidth");
    static inline const QString ListSplitterVisibleProperty = QStringLiteral("ListSplitterVisible");
    static inline const QString ListSplitterWidthProperty = QStringLiteral("ListSplitterWidth");
    static inline const QString ListColumnWidthProperty = QStringLiteral("ListColumnWidth");
    static inline const QString ListPaneColumnProperty = QStringLiteral("ListPaneColumn");

    QStringList AnnouncedProperties() const override
    {
        return {RootNodeProperty,
                RootNodeViewModelProperty,
                RootNodesProperty,
                SelectedNodeProperty,
                SelectedItemProperty,
                SelectedItemIsFileProperty,
                ListRootProperty,
                ListRowsViewProperty,
                ListSortColumnProperty,
                ListSortDescendingProperty,
                TreePaneVisibleProperty,
                MiddlePaneVisibleProperty,
                ListPaneVisibleProperty,
                FreeSpaceVisibleProperty,
                TreeColumnWidthProperty,
                TreeSplitterVisibleProperty,
                TreeSplitterWidthProperty,
                MiddleColumnWidthProperty,
                ListSplitterVisibleProperty,
                ListSplitterWidthProperty,
                ListColumnWidthProperty,
                ListPaneColumnProperty};
    }

    using Services = MainWindowServices;

    explicit MainWindowViewModel(Services services = {}, QObject* parent = nullptr);
    ~MainWindowViewModel() override;

    // --- The scan ----------------------------------------------------------------------------

    // Always "Harkel"; never announced.
    QString Title() const;

    // The current scan's root node and its wrapper, the tree pane's only top-level item.
    // Announced as "RootNode", and "RootNodeViewModel" then "RootNodes".
    const NodePtr& RootNode() const { return m_rootNode; }
    const DirectoryNodeViewModel::Ptr& RootNodeViewModel() const { return m_rootNodeViewModel; }
    // The wrapper as a list of one, or empty before the first scan.
    std::vector<DirectoryNodeViewModel::Ptr> RootNodes() const;

    ScanProgressViewModel* Progress() const { return m_progress; }
    ScanIssuesBannerViewModel* Banner() const { return m_banner; }
    TreemapViewModel* Treemap() const { return m_treemap; }

    // The folder of the last scan set up (file-system bytes), absent before.
    const std::optional<std::string>& ScanRoot() const { return m_scanRoot; }
    // The session of that scan; it stays after the run ended or was stopped.
    core::ScanSession* CurrentSession() const { return m_currentSession.get(); }
    // A scan set up here runs and was not stopped (Stop is available).
    bool IsScanRunning() const { return m_scanCancellation != nullptr; }
    // The current scan's drive statistics.
    std::optional<std::int64_t> DriveFreeBytes() const { return m_driveFreeBytes; }
    std::optional<std::int64_t> DriveTotalBytes() const { return m_driveTotalBytes; }

    // Scans a folder through a file system. Stops the running scan (without waiting for it),
    // asks about the mounts below the folder when there is a dialog service, sets up the session
    // and the views, and completes when that scan has ended, or at once when the user cancelled
    // the mount choice. Without drive statistics they are read from the platform, for a
    // file-system root only. Fails with the scan's own failure.
    QCoro::Task<> OpenAsync(std::string path, std::shared_ptr<const core::IFileSystem> fileSystem,
                            std::optional<DriveStats> driveStats = std::nullopt);
    // Stops the running scan, if any; does not wait for its run to end. When the run has ended,
    // its status reads "Stopped · " with what it counted.
    QCoro::Task<> StopAsync();
    // The last scan's folder again, on the real disk, with fresh statistics.
    QCoro::Task<> RescanAsync();
    // Asks the folder picker for a folder and scans it.
    QCoro::Task<> OpenViaPickerAsync();
    // Lists the machine's disks, lets the user pick one and scans it.
    QCoro::Task<> OpenDiskAsync();

    // The refresh step: when the tree changed, refreshes the tree wrappers made so far, the
    // selected directory and the list's, and asks the treemap for a new layout. During a scan
    // at most every RefreshThrottleMs unless forced. The timer calls it with false.
    void TickRefresh(bool force);
    int RefreshThrottleMs() const { return m_refreshThrottleMs; }
    void SetRefreshThrottleMs(int value) { m_refreshThrottleMs = value; }

    // For the end of the program: asks every scan to stop and gives their runs at most the
    // budget to end; no scan starts after it, also none that was waiting to. False when a worker
    // (or a mount enumeration) is still stuck: this object must then not be destroyed, since that
    // joins the workers; end the process instead, after FlushSettings.
    bool StopScansForExit(std::chrono::milliseconds budget);
    // Waits until every settings change so far is written.
    void FlushSettings();

    // Statistics of the file system holding the folder, when the folder is that file system's
    // root (a mount point, or "/"); absent for any other folder and on any failure. May block
    // on a dead network mount: call it off the UI thread.
    static std::optional<DriveStats> TryGetDriveStats(const std::string& folderPath);

    // --- Selection, history and the list -----------------------------------------------------

    // The directory selected in the tree. Setting it navigates there (treemap root, selected
    // item, history, list), unless the selected item is moving it (see SetSelectedItem).
    const DirectoryNodeViewModel::Ptr& SelectedNode() const { return m_selectedNode; }
    void SetSelectedNode(DirectoryNodeViewModel::Ptr value);
    // The item the item commands act on: a tree wrapper or a list row. Every pane shows it: the
    // tree selects it when it is a directory (expanding the way there; the treemap's root, the
    // list and the history stay), and else the directory the list shows; the list selects its
    // row when it shows one; the treemap outlines it unless it is the treemap's root.
    const ItemPtr& SelectedItem() const { return m_selectedItem; }
    void SetSelectedItem(ItemPtr value);
    // The selected item is a file row.
    bool SelectedItemIsFile() const;

    // The directory the list shows, and the list's rows (sorted; always the same model object,
    // refilled in place). Announced as "ListRoot" and "ListRowsView" when the list root changes.
    const DirectoryNodeViewModel::Ptr& ListRoot() const { return m_listRoot; }
    ListRowsModel* ListRowsView() const { return m_listRows; }
    // The list's sort as saved: the sort key ("Name", "SizeBytes", "ItemCount",
    // "PercentOfParent") or absent, and the direction. A header click reaches it through the
    // model's sort(), which this view model saves.
    std::optional<QString> ListSortColumn() const { return m_config.ListSortColumn; }
    bool ListSortDescending() const { return m_config.ListSortDescending; }

    const std::vector<DirectoryNodeViewModel::Ptr>& History() const { return m_history.Entries(); }
    int HistoryIndex() const { return m_history.Index(); }
    void NavigateBack();
    void NavigateForward();

    // The wrapper of a node of the current tree, made on the way when needed; with expand the
    // wrappers above it are expanded. Null for a node of another tree or one the wrappers do not
    // hold yet.
    DirectoryNodeViewModel::Ptr FindWrapperByPath(const NodePtr& node, bool expand);
    // The treemap's drill (a directory tile or a breadcrumb segment): goes into it.
    void SetSelectionFromTreemap(const NodePtr& node);
    // A directory chosen to go into (a click in the tree or the treemap): navigates there, also
    // when it is the selected node already but only outlined, or another item is selected.
    void GoIntoDirectory(DirectoryNodeViewModel::Ptr wrapper);
    // A secondary click on a treemap tile selects its item as a click in the list would: the
    // list's row of it when the list shows one, else the directory's wrapper or a row of its own
    // for the file. False, with nothing changed, for a directory the tree does not hold yet.
    bool SelectTreemapDirectory(const NodePtr& node);
    bool SelectTreemapFile(const NodePtr& parent, std::string name, std::int64_t sizeBytes);
    // A list row opened (double click, Enter): a directory row navigates into its directory,
    // also when selecting the row has moved the tree's selection there already; a file row
    // becomes the selected item and is opened when the open command can run.
    void ActivateListRow(const std::shared_ptr<ListRowViewModel>& row);

    // Whether a path lies in or is the scan root (exact bytes; "/" holds everything absolute).
    static bool IsInsideScanRoot(const std::string& path, const std::string& scanRoot);

    // --- Panes ---------------------------------------------------------------------------------

    bool TreePaneVisible() const { return m_panes.TreePaneVisible; }
    void SetTreePaneVisible(bool value);
    bool MiddlePaneVisible() const { return m_panes.MiddlePaneVisible; }
    void SetMiddlePaneVisible(bool value);
    bool ListPaneVisible() const { return m_panes.ListPaneVisible; }
    void SetListPaneVisible(bool value);
    // The treemap's free-space tile (drive scans).
    bool FreeSpaceVisible() const { return m_freeSpaceVisible; }
    void SetFreeSpaceVisible(bool value);
    double TreePaneWidth() const { return m_panes.TreePaneWidth; }
    double ListPaneWidth() const { return m_panes.ListPaneWidth; }
    // The user dragged a splitter: a new pixel width of the tree or list column. Saved when the
    // pane is visible and the width is finite, positive and 0.5 pixels or more away; nothing is
    // announced.
    void NotifyTreePaneWidthChanged(double width);
    void NotifyListPaneWidthChanged(double width);

    // The content grid's five columns (tree, splitter, treemap, splitter, list), announced
    // together, in this order, when a pane flag changes.
    const PaneLayout& Panes() const { return m_panes; }
    bool TreeIsOnlyPane() const { return m_panes.TreeIsOnlyPane(); }
    GridLength TreeColumnWidth() const { return m_panes.TreeColumnWidth(); }
    bool TreeSplitterVisible() const { return m_panes.TreeSplitterVisible(); }
    GridLength TreeSplitterWidth() const { return m_panes.TreeSplitterWidth(); }
    GridLength MiddleColumnWidth() const { return m_panes.MiddleColumnWidth(); }
    bool ListSplitterVisible() const { return m_panes.ListSplitterVisible(); }
    GridLength ListSplitterWidth() const { return m_panes.ListSplitterWidth(); }
    GridLength ListColumnWidth() const { return m_panes.ListColumnWidth(); }
    // The grid column of the list pane: 4 beside the treemap, else 2 (the middle column).
    int ListPaneColumn() const { return m_panes.ListPaneColumn(); }

    // The settings as this view model keeps them.
    const UserConfig& Config() const { return m_config; }

    // --- Commands ------------------------------------------------------------------------------

    AsyncRelayCommand* OpenCommand() const { return m_openCommand; }
    AsyncRelayCommand* OpenDiskCommand() const { return m_openDiskCommand; }
    AsyncRelayCommand* StopCommand() const { return m_stopCommand; }
    AsyncRelayCommand* RescanCommand() const { return m_rescanCommand; }
    RelayCommand<>* UpCommand() const { return m_upCommand; }
    AsyncRelayCommand* DeleteCommand() const { return m_deleteCommand; }
    AsyncRelayCommand* OpenFileCommand() const { return m_openFileCommand; }
    AsyncRelayCommand* OpenFolderCommand() const { return m_openFolderCommand; }
    AsyncRelayCommand* PropertiesCommand() const { return m_propertiesCommand; }
    AsyncRelayCommand* CopyPathCommand() const { return m_copyPathCommand; }
    AsyncRelayCommand* ShowScanIssuesCommand() const { return m_showScanIssuesCommand; }
    AsyncRelayCommand* OpenSettingsCommand() const { return m_openSettingsCommand; }
    RelayCommand<>* ToggleTreePaneCommand() const { return m_toggleTreePaneCommand; }
    RelayCommand<>* ToggleMiddlePaneCommand() const { return m_toggleMiddlePaneCommand; }
    RelayCommand<>* ToggleListPaneCommand() const { return m_toggleListPaneCommand; }

    // The command bodies.
    QCoro::Task<> DeleteAsync();
    QCoro::Task<> OpenFileAsync();
    QCoro::Task<> OpenFolderAsync();
    QCoro::Task<> ShowPropertiesAsync();
    QCoro::Task<> CopyPathAsync();
    QCoro::Task<> ShowScanIssuesAsync();
    QCoro::Task<> OpenSettingsAsync();

private:
    // Construction.
    void CreateCommands();
    // The path made absolute and lexically clean, without trailing separators but for "/".
    static std::optional<std::string> AbsolutePathWithoutTrailingSeparators(const std::string&);
    // Scanning.
    void Stop();
    void SetRootNode(NodePtr value);
    void SetRootNodeViewModel(DirectoryNodeViewModel::Ptr value);
    core::ScanOptions BuildScanOptions(std::vector<std::string> exclusions) const;
    void PushFreeSpaceToTreemap();
    // The drive's figures read again after a delete, when the scan read them from the disk.
    QCoro::Task<> RefreshDriveStatsAsync();
    void RaiseScanCommandStates();
    void OnProgress(std::uint64_t session, const core::ScanProgress& report);
    void UnsubscribeProgress();
    void ReleaseEndedSession(const core::ScanSession* session);
    // Selection and the list.
    // The selected node becomes the treemap's root, the selected item, the latest history
    // entry and the list's directory.
    void ShowSelectedNode();
    void PushHistory(const DirectoryNodeViewModel::Ptr& node);
    void Navigate(const std::optional<DirectoryNodeViewModel::Ptr>& entry);
    void SyncListDirectorySelection(const ItemPtr& item);
    void OutlineSelectedItem();
    // The list's row of an entry of the directory it shows; null when it shows none.
    ItemPtr ListedRow(const NodePtr& parent, const std::string& name, const NodePtr& directory);
    void FollowSelectedRow();
    void SetListRoot(DirectoryNodeViewModel::Ptr value);
    void RebuildListRowsView();
    void OnListSortChanged(int column, Qt::SortOrder order);
    void RaiseItemCommandStates();
    // Panes and settings.
    bool SetPaneFlag(bool& field, bool value, const QString& property);
    void RaisePaneLayoutChanged();
    void PersistConfig();
    void SaveConfig();

    // Services.
    FolderPickerFactory m_folderPickerFactory;
    std::shared_ptr<FileOpsService> m_fileOps;
    std::shared_ptr<IDialogService> m_dialogs;
    ThemeManager* m_themes;
    Platform m_platform;

    // Settings.
    SettingsWriter m_settingsWriter;
    UserConfig m_config;
    std::optional<QString> m_configPath;
    bool m_persistenceEnabled;

    // The scan.
    std::optional<std::string> m_scanRoot;
    std::shared_ptr<core::ScanSession> m_currentSession;
    std::uint64_t m_currentSessionSerial = 0; // 0: none
    std::uint64_t m_progressToken = 0;        // the hand-off's subscription on m_currentSession
    std::uint64_t m_nextSessionSerial = 1;
    // Sessions whose run has not ended (the current one included), with their runs; each is
    // released when its run ends, or joined by the destructor.
    struct RunningScan
    {
        std::shared_ptr<core::ScanSession> Session;
        core::AsyncResult<core::ScanResult> Run;
    };
    std::vector<RunningScan> m_runningSessions;
    std::shared_ptr<std::stop_source> m_scanCancellation;
    bool m_stoppedForExit = false;
    std::optional<std::int64_t> m_driveFreeBytes;
    std::optional<std::int64_t> m_driveTotalBytes;
    bool m_driveStatsFromDisk = false; // not given to OpenAsync, nor a plan's

    // The tree and the refresh.
    NodePtr m_rootNode;
    std::uint64_t m_rootUpdatedToken = 0;
    DirectoryNodeViewModel::Ptr m_rootNodeViewModel;
    // Set by the root's Updated handler on any worker thread, cleared by the refresh step
    // before it reads the tree; seq_cst throughout (see SetRootNode). Shared with the handler,
    // which may still be raised while this object is being destroyed.
    std::shared_ptr<std::atomic<bool>> m_refreshDirty;
    int m_refreshThrottleMs = 250;
    bool m_hasRefreshedThisScan = false;
    std::int64_t m_lastRefreshTick = 0;
    DispatcherCoalescer* m_coalescer = nullptr; // child; null without a running application

    // Selection and the list.
    DirectoryNodeViewModel::Ptr m_selectedNode;
    ItemPtr m_selectedItem;
    DirectoryNodeViewModel::Ptr m_listRoot;
    QMetaObject::Connection m_listRootConnection;
    ListRowsModel* m_listRows; // child
    NavigationHistory<DirectoryNodeViewModel::Ptr> m_history;
    bool m_isNavigatingHistory = false;
    bool m_isSyncingListSelection = false;

    // Panes.
    PaneLayout m_panes;
    bool m_freeSpaceVisible = true;

    // Children.
    ScanProgressViewModel* m_progress;
    ScanIssuesBannerViewModel* m_banner;
    TreemapViewModel* m_treemap;
    AsyncRelayCommand* m_openCommand;
    AsyncRelayCommand* m_openDiskCommand;
    AsyncRelayCommand* m_stopCommand;
    AsyncRelayCommand* m_rescanCommand;
    RelayCommand<>* m_upCommand;
    AsyncRelayCommand* m_deleteCommand;
    AsyncRelayCommand* m_openFileCommand;
    AsyncRelayCommand* m_openFolderCommand;
    AsyncRelayCommand* m_propertiesCommand;
    AsyncRelayCommand* m_copyPathCommand;
    AsyncRelayCommand* m_showScanIssuesCommand;
    AsyncRelayCommand* m_openSettingsCommand;
    RelayCommand<>* m_toggleTreePaneCommand;
    RelayCommand<>* m_toggleMiddlePaneCommand;
    RelayCommand<>* m_toggleListPaneCommand;
};

} // namespace harkel::ui
