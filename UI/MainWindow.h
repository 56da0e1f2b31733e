#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTableView;
class QToolButton;
class QTreeView;

namespace harkel::core {
class IPlatformShell;
}

namespace harkel::ui {

class BreadcrumbBar;
class DirectoryTreeModel;
class IClipboard;
class IDialogService;
class MainWindowViewModel;
class ThemeManager;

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
// Its code is split by concern: MainWindow.cpp (construction and services), MainWindowLayout.cpp
// (the widgets), MainWindowBindings.cpp (the view model's properties and commands on them),
// MainWindowWiring.cpp (what bindings cannot express: pointer buttons, splitters, the tree's
// model and scrolling, the list's selection) and MainWindowFirstScan.cpp.
//
// UI thread only. Owns the view model; destroying the window stops a running scan and joins its
// threads.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // What the window builds on; empty members take the real thing. Tests replace them.
    struct Environment
    {
        // The command line after the program's own path, as bytes; absent: the program's.
        std::optional<std::vector<std::string>> Arguments;
        // Where the settings are read and saved; absent: the user's settings file.
        std::optional<QString> ConfigPath;
        std::shared_ptr<core::IPlatformShell> Shell;
        std::shared_ptr<IDialogService> Dialogs;
        std::shared_ptr<IClipboard> Clipboard;
        // Absent: the running App's.
        ThemeManager* Themes = nullptr;
    };

    MainWindow();
    explicit MainWindow(Environment environment);
    ~MainWindow() override;

    MainWindowViewModel* ViewModel() const { return m_viewModel; }

    // The first argument that does not begin with '-' and names an existing directory, made
    // absolute (relative to the working directory, "." and ".." resolved); absent when none does.
    static std::optional<std::string> ResolveInitialFolder(const std::vector<std::string>& arguments);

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
    void BindStatusBar();
    void BindContextMenu();
    void ApplyColumnWidths();

    // MainWindowWiring.cpp
    void Wire();
    void OnSplitterMoved();
    void OnTreeRightPress(const QPoint& position);
    void OnListRightPress(const QPoint& position);
    void ShowItemContextMenu(QWidget* source, const QPoint& position);
    bool HandleHistoryButton(QEvent* event);

    // MainWindowFirstScan.cpp
    void PrepareFirstScan(const std::vector<std::string>& arguments);
    void StartFirstScan();

    Environment m_environment;
    MainWindowViewModel* m_viewModel = nullptr; // child
    std::shared_ptr<IDialogService> m_dialogs;

    // Parts, owned by the window.
    QToolButton* m_freeSpaceToggle = nullptr;
    QSplitter* m_contentColumns = nullptr;
    QWidget* m_treePane = nullptr;
    QWidget* m_treemapPane = nullptr;
    QWidget* m_listPane = nullptr;
    QTreeView* m_tree = nullptr;
    QTableView* m_list = nullptr;
    QWidget* m_treemap = nullptr;
    BreadcrumbBar* m_breadcrumb = nullptr;
    QLabel* m_statusText = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QMenu* m_itemContextMenu = nullptr;
    QAction* m_deleteKey = nullptr;
    DirectoryTreeModel* m_treeModel = nullptr;

    // The first scan, started when the window is first shown.
    bool m_firstShown = false;
    std::optional<QString> m_testOptionError;
    std::optional<std::string> m_initialFolder;
    struct PlanScan;
    std::unique_ptr<PlanScan> m_planScan;
};

} // namespace harkel::ui
