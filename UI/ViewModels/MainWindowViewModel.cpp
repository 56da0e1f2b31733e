/*
 * Sets up and tears down the main window's view model and swaps the root of the tree it shows.
 * Construction fills empty service members with the real platform calls, creates the child view
 * models and commands, restores the pane state from the settings and starts the refresh timer.
 * Scan workers then only set a shared dirty flag through the root's Updated event, which the
 * timer's refresh step picks up on the UI thread. Commands read the selection, scan and service
 * fields directly to decide whether they can run. Teardown goes the other way: stop request,
 * handlers off, sessions released last.
 */
#include "UI/ViewModels/MainWindowViewModel.h"

#include "Core/Model/DirectoryNode.h"
#include "Core/Platform/VolumeIdResolver.h"
#include "Core/Scanning/MountEnumeratorFactory.h"
#include "Core/Scanning/RealFileSystem.h"
#include "Core/Scanning/ScanSession.h"
#include "UI/Util/DispatcherCoalescer.h"
#include "UI/ViewModels/FileOpsService.h"
#include "UI/ViewModels/IFolderPicker.h"
#include "UI/ViewModels/ListRowsModel.h"
#include "UI/ViewModels/ScanIssuesBannerViewModel.h"
#include "UI/ViewModels/ScanProgressViewModel.h"
#include "UI/ViewModels/TreemapViewModel.h"

#include <chrono>
#include <stdexcept>

namespace harkel::ui {
namespace {

using namespace std::chrono_literals;

// During a scan the default throttle of 250 ms lets only about every eighth tick refresh: 7 × 33 =
// 231 ms is too early, 8 × 33 = 264 ms is enough.
constexpr auto RefreshInterval = 33ms;

// Fills each empty function on its own, so a test can replace one and keep the real others. The
// deadlines and StartRefreshTimer pass through unchanged, since they carry their own defaults.
MainWindowViewModel::Platform WithDefaults(MainWindowViewModel::Platform platform)
{
    if (!platform.CreateMountEnumerator)
        platform.CreateMountEnumerator = [] { return core::MountEnumeratorFactory::Create(); };
    if (!platform.GetDriveStats)
        platform.GetDriveStats = &MainWindowViewModel::TryGetDriveStats;
    if (!platform.ResolveVolumeId)
        platform.ResolveVolumeId = &core::VolumeIdResolver::Resolve;
    if (!platform.CreateRealFileSystem)
        platform.CreateRealFileSystem = [] { return std::make_shared<core::RealFileSystem>(); };
    if (!platform.MonotonicMilliseconds) {
        // steady_clock never runs backwards when the system time is set, so differences between
        // two readings stay valid for the throttle. Its absolute value means nothing.
        platform.MonotonicMilliseconds = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
    return platform;
}

// Puts a throwing factory in place of an empty one, so construction succeeds without a picker and
// the error appears only when the factory is called.
MainWindowViewModel::FolderPickerFactory WithDefault(MainWindowViewModel::FolderPickerFactory f)
{
    if (f)
        return f;
    // The return type must be spelled out: the body only throws, so it would be deduced as void
    // and not fit FolderPickerFactory.
    return []() -> std::unique_ptr<IFolderPicker> {
        throw std::logic_error("Folder picker not configured. Construct MainWindowViewModel "
                               "with a picker factory.");
    };
}

} // namespace

// Members initialize in the order the header declares them, and two steps rely on it: m_config
// reads services.ConfigPath before m_configPath moves it away, and m_persistenceEnabled reads the
// finished m_configPath. Saving is off in one case only: Config given without ConfigPath. Config
// is copied, not moved, so testing it afterwards still tells whether it was given.
MainWindowViewModel::MainWindowViewModel(Services services, QObject* parent)
    : ViewModelBase(parent),
      m_folderPickerFactory(WithDefault(std::move(services.FolderPickerFactory))),
      m_fileOps(std::move(services.FileOps)), m_dialogs(std::move(services.Dialogs)),
      m_themes(services.Themes), m_platform(WithDefaults(std::move(services.Platform))),
      m_config(services.Config
                   ? *services.Config
                   : UserConfig::Load(services.ConfigPath ? *services.ConfigPath
                                                          : UserConfig::DefaultConfigPath())),
      m_configPath(std::move(services.ConfigPath)),
      m_persistenceEnabled(!services.Config || m_configPath),
      m_refreshDirty(std::make_shared<std::atomic<bool>>(false)),
      m_listRows(new ListRowsModel(this)), m_progress(new ScanProgressViewModel(this)),
      m_banner(new ScanIssuesBannerViewModel(
          std::move(services.Shell), [this] { return m_scanRoot; }, std::move(services.ExitAction),
          {}, this)),
      m_treemap(new TreemapViewModel([this](const NodePtr& node) { SetSelectionFromTreemap(node); },
                                     this))
{
    // The command pointers have no value before this call, so it comes ahead of the signal
    // connections and the timer.
    CreateCommands();

    // Copied without announcing or saving anything.
    m_panes = {.TreePaneVisible = m_config.TreePaneVisible,
               .MiddlePaneVisible = m_config.MiddlePaneVisible,
               .ListPaneVisible = m_config.ListPaneVisible,
               .TreePaneWidth = m_config.TreePaneWidth,
               .ListPaneWidth = m_config.ListPaneWidth};
    m_freeSpaceVisible = m_config.FreeSpaceVisible;

    // Only sort() emits SortChanged; a sort restored through ApplySort does not come back here as
    // a user's change.
    connect(m_listRows, &ListRowsModel::SortChanged, this, &MainWindowViewModel::OnListSortChanged);
    // A list above SynchronousLimit gets its rows some time after the request, so following the
    // selected row has to wait for this signal.
    connect(m_listRows, &ListRowsModel::Loaded, this, &MainWindowViewModel::FollowSelectedRow);

    if (m_platform.StartRefreshTimer) {
        try {
            // Should Start throw, the coalescer already has this object as its parent and is
            // deleted with it, so clearing the pointer below does not leak it.
            m_coalescer = new DispatcherCoalescer(
                RefreshInterval, [this] { TickRefresh(false); }, this);
            m_coalescer->Start();
        } catch (const std::logic_error&) {
            // No application object: no periodic refresh; each run's end still refreshes.
            m_coalescer = nullptr;
        }
    }
}

MainWindowViewModel::~MainWindowViewModel()
{
    // Stop every scan and join its threads before anything they call into goes: the progress
    // hand-off posts to this object, and only a joined session raises nothing more.
    if (m_scanCancellation)
        m_scanCancellation->request_stop();
    UnsubscribeProgress();
    if (m_rootNode)
        m_rootNode->Updated.Unsubscribe(m_rootUpdatedToken);
    // While its run lasts, the current session is also held in m_runningSessions, so this may drop
    // just one reference; the clear below then releases it.
    m_currentSession.reset();
    // Each destructor stops its scan and waits for its workers.
    m_runningSessions.clear();
}

// Each predicate works out its answer from the fields when asked and signals nothing itself when
// they change.
void MainWindowViewModel::CreateCommands()
{
    // The construction order of the commands follows no rule but readability.
    m_showScanIssuesCommand =
        new AsyncRelayCommand([this] { return ShowScanIssuesAsync(); }, {}, this);
    m_toggleTreePaneCommand =
        new RelayCommand<>([this] { SetTreePaneVisible(!m_panes.TreePaneVisible); }, {}, this);
    m_toggleMiddlePaneCommand =
        new RelayCommand<>([this] { SetMiddlePaneVisible(!m_panes.MiddlePaneVisible); }, {}, this);
    m_toggleListPaneCommand =
        new RelayCommand<>([this] { SetListPaneVisible(!m_panes.ListPaneVisible); }, {}, this);
    m_openCommand = new AsyncRelayCommand([this] { return OpenViaPickerAsync(); }, {}, this);
    // Picking a disk needs a dialog, so without a dialog service the command stays disabled.
    m_openDiskCommand = new AsyncRelayCommand([this] { return OpenDiskAsync(); },
                                              [this] { return m_dialogs != nullptr; }, this);
    m_stopCommand = new AsyncRelayCommand([this] { return StopAsync(); },
                                          [this] { return m_scanCancellation != nullptr; }, this);
    m_rescanCommand = new AsyncRelayCommand([this] { return RescanAsync(); },
                                            [this] { return m_scanRoot.has_value(); }, this);
    m_upCommand = new RelayCommand<>(
        [this] {
            // Repeats the predicate's test, because the lines below dereference both pointers.
            if (!m_selectedNode || !m_selectedNode->Node()->Parent())
                return;
            // An aliasing pointer: it points at the parent but shares ownership with the selected
            // node's pointer. The parent comes as a plain pointer, and the shared tree behind that
            // ownership keeps it alive.
            const NodePtr parent(m_selectedNode->Node(), m_selectedNode->Node()->Parent());
            // Expands the wrappers above the parent on the way. A null result leaves the selection
            // where it is.
            if (DirectoryNodeViewModel::Ptr wrapper = FindWrapperByPath(parent, true))
                SetSelectedNode(std::move(wrapper));
        },
        [this] { return m_selectedNode && m_selectedNode->Node()->Parent(); }, this);
    m_deleteCommand = new AsyncRelayCommand(
        [this] { return DeleteAsync(); },
        [this] {
            if (!m_selectedItem)
                return false;
            // The cast separates tree wrappers from other items. A wrapper without a parent is the
            // scan root and cannot be deleted; one with a parent can, and so can an item that is
            // no wrapper, such as a file row.
            const auto* wrapper = dynamic_cast<const DirectoryNodeViewModel*>(m_selectedItem.get());
            return !wrapper || wrapper->Node()->Parent() != nullptr;
        },
        this);
    m_openFileCommand = new AsyncRelayCommand([this] { return OpenFileAsync(); },
                                              [this] { return SelectedItemIsFile(); }, this);
    const auto hasItem = [this] { return m_selectedItem != nullptr; };
    m_openFolderCommand =
        new AsyncRelayCommand([this] { return OpenFolderAsync(); }, hasItem, this);
    m_propertiesCommand =
        new AsyncRelayCommand([this] { return ShowPropertiesAsync(); }, hasItem, this);
    m_copyPathCommand = new AsyncRelayCommand([this] { return CopyPathAsync(); }, hasItem, this);
    m_openSettingsCommand = new AsyncRelayCommand([this] { return OpenSettingsAsync(); },
                                                  [this] { return m_dialogs != nullptr; }, this);
}

QString MainWindowViewModel::Title() const
{
    return QStringLiteral("Harkel");
}

std::vector<DirectoryNodeViewModel::Ptr> MainWindowViewModel::RootNodes() const
{
    if (!m_rootNodeViewModel)
        return {};
    return {m_rootNodeViewModel};
}

// Moves the Updated subscription along with the root. The old handler must go before m_rootNode is
// replaced, because the token is only meaningful on the node that issued it. Setting the same node
// again changes and announces nothing.
void MainWindowViewModel::SetRootNode(NodePtr value)
{
    if (value == m_rootNode)
        return;
    if (m_rootNode)
        m_rootNode->Updated.Unsubscribe(m_rootUpdatedToken);
    m_rootNode = std::move(value);
    m_rootUpdatedToken = 0;
    if (m_rootNode) {
        // Runs on every worker for every count: one load, and a store only when it changes.
        // Memory ordering: seq_cst, like the totals' additions and the refresh's clear and
        // reads. Seeing true here then means the clear comes later in the single total order,
        // so the refresh that follows it reads this addition; weaker orders would let a change
        // slip between the clear and the load.
        m_rootUpdatedToken =
            m_rootNode->Updated.Subscribe([dirty = m_refreshDirty](core::DirectoryNode&) {
                if (!dirty->load(std::memory_order_seq_cst))
                    dirty->store(true, std::memory_order_seq_cst);
            });
    }
    // Set unconditionally, also for a null root: whatever the new tree counted before the
    // subscription raised nothing here, so the next refresh must not wait for another count.
    m_refreshDirty->store(true, std::memory_order_seq_cst);
    OnPropertyChanged(RootNodeProperty);
}

// RootNodes() is computed from this field, so both names are announced, and only after the
// assignment, so that handlers read the new wrapper.
void MainWindowViewModel::SetRootNodeViewModel(DirectoryNodeViewModel::Ptr value)
{
    if (value == m_rootNodeViewModel)
        return;
    m_rootNodeViewModel = std::move(value);
    OnPropertyChanged(RootNodeViewModelProperty);
    OnPropertyChanged(RootNodesProperty);
}

} // namespace harkel::ui
