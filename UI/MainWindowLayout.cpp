// The main window's widgets: toolbar, issues banner, the three panes, status bar and the item
// context menu. Named parts carry their names as objectName; bindings come later (Bind).
#include "UI/BreadcrumbBar.h"
#include "UI/Controls/ProportionBarDelegate.h"
#include "UI/Controls/TreemapControl.h"
#include "UI/DirectoryTreeModel.h"
#include "UI/Icons.h"
#include "UI/MainWindow.h"
#include "UI/MainWindowItemMenu.h"
#include "UI/NameCellDelegate.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Toolbar.h"
#include "UI/ToolbarButton.h"
#include "UI/Util/Widgets/ContainerAccessibility.h"
#include "UI/Util/Widgets/StyleClass.h"
#include "UI/ViewModels/ListRowsModel.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace harkel::ui {
namespace {

// The gear of the settings button, in the icons' 24 by 24 space.
const char* const GearPath =
    "M 19.58,8.86 L 22.8,9.9 22.8,14.1 19.58,15.14 19.58,15.14 21.12,18.15 18.15,21.12 "
    "15.14,19.58 15.14,19.58 14.1,22.8 9.9,22.8 8.86,19.58 8.86,19.58 5.85,21.12 2.88,18.15 "
    "4.42,15.14 4.42,15.14 1.2,14.1 1.2,9.9 4.42,8.86 4.42,8.86 2.88,5.85 5.85,2.88 8.86,4.42 "
    "8.86,4.42 9.9,1.2 14.1,1.2 15.14,4.42 15.14,4.42 18.15,2.88 21.12,5.85 19.58,8.86 Z "
    "M 15.6,12 A 3.6,3.6 0 1 0 8.4,12 A 3.6,3.6 0 1 0 15.6,12 Z";

// The narrowest the treemap pane gets while the side panes can still shrink.
constexpr int TreemapPaneMinimumWidth = 200;

// A layout built with a widget as its parent installs itself on that widget, so callers can ignore
// the result or go on adding to it. The owner must not have a layout yet, as Qt refuses a second
// one. The zero margins and spacing let children touch each other and the owner's edges; a gap has
// to be asked for.
QVBoxLayout* Column(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// A toolbar button with an icon and a label beside it, while the toolbar has the room.
ToolbarButton* TextButton(QWidget* parent, const QString& icon, const QString& text,
                          const QString& toolTip = {})
{
    auto* button = new ToolbarButton(text, toolTip, parent);
    button->SetIcon(Icons::Get(icon), QSize(14, 14));
    StyleClass::Add(button, StyleClass::Button);
    return button;
}

// A toggle holding only an icon; its tooltip is its accessible name.
QToolButton* IconToggle(QWidget* parent, const QString& icon, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setIcon(Icons::Get(icon));
    button->setIconSize(QSize(16, 16));
    // Without this setChecked has no effect and toggled is not emitted, and BindToggle relies on
    // both.
    button->setCheckable(true);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    StyleClass::Add(button, StyleClass::SmallButton);
    return button;
}

// The holder is there for the margins: 6 + 1 + 6 makes the separator 13 pixels wide, and the line
// stops 2 pixels short of the top and bottom.
QWidget* ToolbarSeparator(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(6, 2, 6, 2);
    auto* line = new QFrame(holder);
    line->setFixedWidth(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background-color: #444444;"));
    layout->addWidget(line);
    return holder;
}

// The free-space toggle's swatch: an unfilled rounded square in the text colour.
QIcon FreeSpaceSwatch()
{
    // In the text colour, and on a checked button in the colour of text on the accent.
    const QColor text = ApplicationResources::Instance()
                            .Color(QStringLiteral("BrushTextPrimary"))
                            .value_or(QColor(Qt::white));
    const QColor checked = QGuiApplication::palette().color(QPalette::HighlightedText);
    const auto swatch = [](const QColor& color) {
        // Twice the pixels for sharp edges on dense screens: the pixmap holds 22 by 22 pixels, but
        // once its ratio is set the painter works in 11 by 11 units.
        const qreal ratio = 2;
        QPixmap pixmap(QSize(11, 11) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's contents are undefined, so it has to be cleared before drawing.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The pen reaches 0.75 to either side of the outline. An outline from 0.75 to 10.25
        // therefore covers 0 to 11 and is not clipped at the pixmap's edge.
        painter.drawRoundedRect(QRectF(0.75, 0.75, 9.5, 9.5), 2, 2);
        return pixmap;
    };
    // QIcon picks the On pixmap while the button is checked and the Off one otherwise. Both
    // colours are painted in, so a theme change needs a new icon.
    QIcon icon;
    icon.addPixmap(swatch(text), QIcon::Normal, QIcon::Off);
    icon.addPixmap(swatch(checked), QIcon::Normal, QIcon::On);
    return icon;
}

} // namespace

// Creates the widgets and keeps pointers to the parts used later. It has to run before Bind, which
// uses those pointers at once and finds the other toolbar buttons and the menu's actions by
// objectName: a name changed here must change there too. Most parts are created as children of the
// window and move to their final parent when a layout or the splitter takes them.
void MainWindow::BuildLayout()
{
    // Hidden parts (the banner without issues, the hint over a treemap that has a scan) are no
    // part of what a screen reader reads.
    ContainerAccessibility::Install();
    setObjectName(QStringLiteral("MainWindow"));
    // Stands until Bind sets the view model's title.
    setWindowTitle(QStringLiteral("Harkel"));
    resize(1200, 800);
    // An explicit minimum overrides the one the layouts would ask for. At 600 pixels the treemap
    // pane's minimum of 200 leaves at most 400 for the side panes and the splitter's handles.
    setMinimumSize(600, 400);

    auto* root = new QWidget(this);
    QVBoxLayout* rows = Column(root);
    rows->addWidget(BuildToolbar());
    rows->addWidget(BuildBanner());
    // The only row with a stretch, so it takes the height the toolbar, banner and status bar
    // leave. A hidden banner takes none.
    rows->addWidget(BuildContent(), 1);
    rows->addWidget(BuildStatusBar());
    setCentralWidget(root);
    BuildContextMenu();

    // The Delete key of the whole window (a focused control that takes the key keeps it).
    const auto key = [this](const char* name, const QString& text, Qt::Key pressed) {
        // The window is the action's parent, which frees it, and also the widget it is added to
        // below. Both are needed: a shortcut works only for an action that some widget carries.
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(QKeySequence(pressed));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    m_deleteKey = key("DeleteKey", QStringLiteral("Delete"), Qt::Key_Delete);
    // Up a directory, and the treemap's zoom reset (its button says "Esc") wherever the focus.
    m_upKey = key("UpKey", QStringLiteral("Up"), Qt::Key_Backspace);
    m_resetZoomKey = key("ResetZoomKey", QStringLiteral("Reset zoom"), Qt::Key_Escape);
}

QWidget* MainWindow::BuildToolbar()
{
    auto* toolbar = m_toolbar = new Toolbar(this);
    toolbar->setObjectName(QStringLiteral("Toolbar"));
    toolbar->setAccessibleName(QStringLiteral("Toolbar"));
    StyleClass::Add(toolbar, StyleClass::Toolbar);
    auto* layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    // BindToolbar looks most of these buttons up by the name given here, and the layout shows them
    // in the order of the calls.
    const auto add = [&](QWidget* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        layout->addWidget(widget);
    };
    add(TextButton(toolbar, QStringLiteral("IconDisk"), QStringLiteral("Open disk")),
        "OpenDiskButton");
    add(TextButton(toolbar, QStringLiteral("IconOpen"), QStringLiteral("Open")), "OpenButton");
    add(TextButton(toolbar, QStringLiteral("IconRescan"), QStringLiteral("Rescan")),
        "RescanButton");
    add(TextButton(toolbar, QStringLiteral("IconStop"), QStringLiteral("Stop")), "StopButton");
    layout->addWidget(ToolbarSeparator(toolbar));
    add(TextButton(toolbar, QStringLiteral("IconUp"), QStringLiteral("Up"),
                   QStringLiteral("Go up one directory")),
        "UpButton");
    add(TextButton(toolbar, QStringLiteral("IconZoom"), QStringLiteral("Reset zoom"),
                   QStringLiteral("Reset treemap zoom (Esc)")),
        "ResetZoomButton");
    layout->addWidget(ToolbarSeparator(toolbar));
    add(IconToggle(toolbar, QStringLiteral("IconTree"), QStringLiteral("Toggle tree pane")),
        "TreePaneToggle");
    add(IconToggle(toolbar, QStringLiteral("IconTreemap"), QStringLiteral("Toggle treemap pane")),
        "TreemapPaneToggle");
    add(IconToggle(toolbar, QStringLiteral("IconList"), QStringLiteral("Toggle list pane")),
        "ListPaneToggle");
    layout->addWidget(ToolbarSeparator(toolbar));

    auto* freeSpace = new ToolbarButton(
        QStringLiteral("Free space"),
        QStringLiteral("Show free disk space in the treemap (drive scans)"), toolbar);
    // Kept as a member because BindBanner's sibling BindToolbar takes this toggle, like the
    // settings button, by pointer and not by name.
    m_freeSpaceToggle = freeSpace;
    freeSpace->SetIcon(FreeSpaceSwatch(), QSize(11, 11));
    freeSpace->setCheckable(true);
    StyleClass::Add(freeSpace, StyleClass::Button);
    add(freeSpace, "FreeSpaceToggle");
    // The swatch has its colours painted in, so it is drawn again when the resources change. With
    // the button as context the connection ends when the button does, and the captured pointer is
    // not used after that.
    connect(&ApplicationResources::Instance(), &ApplicationResources::Changed, freeSpace,
            [freeSpace] { freeSpace->SetIcon(FreeSpaceSwatch(), QSize(11, 11)); });
    // Takes the spare width, which keeps the settings button at the right edge.
    layout->addStretch(1);

    auto* settings = m_settingsButton = new QToolButton(toolbar);
    settings->setIcon(Icons::FromPathMarkup(QLatin1String(GearPath)));
    settings->setIconSize(QSize(14, 14));
    settings->setToolTip(QStringLiteral("Settings"));
    settings->setAccessibleName(QStringLiteral("Settings"));
    settings->setFixedWidth(32);
    // The width stays at 32 pixels while the height follows the toolbar's.
    settings->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // A widget's own style sheet outranks the application's, so padding set there cannot eat into
    // the 32 pixels around the 14 pixel icon.
    settings->setStyleSheet(QStringLiteral("padding: 0px;"));
    add(settings, "SettingsButton");
    return toolbar;
}

QWidget* MainWindow::BuildBanner()
{
    auto* banner = m_banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("IssuesBanner"));
    StyleClass::Add(banner, StyleClass::Banner);
    // Hidden until BindBanner shows it, so that an empty banner does not flash up or take height
    // before there is anything to report.
    banner->setVisible(false);
    auto* layout = new QHBoxLayout(banner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* sign = new QLabel(NameCellDelegate::WarningSign(), banner);
    StyleClass::Add(sign, StyleClass::Warning);
    sign->setAccessibleName(QStringLiteral("Warning"));
    layout->addWidget(sign);

    auto* message = m_bannerMessage = new QLabel(banner);
    message->setObjectName(QStringLiteral("BannerMessage"));
    // A long message makes the banner taller instead of asking for a wider window.
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The stretch gives the message the spare width and keeps the buttons together at the right.
    layout->addWidget(message, 1);

    auto* relaunch = new QPushButton(QStringLiteral("Relaunch elevated"), banner);
    relaunch->setObjectName(QStringLiteral("RelaunchElevatedButton"));
    StyleClass::Add(relaunch, StyleClass::Button);
    layout->addWidget(relaunch);
    // BindBanner shows or hides this button by itself, as the offer to relaunch can be missing
    // while the banner is up.
    m_relaunchButton = relaunch;

    auto* viewIssues = new QPushButton(QStringLiteral("View issues"), banner);
    viewIssues->setObjectName(QStringLiteral("ViewIssuesButton"));
    StyleClass::Add(viewIssues, StyleClass::Button);
    layout->addWidget(viewIssues);
    m_viewIssuesButton = viewIssues;

    auto* dismiss = new QToolButton(banner);
    dismiss->setObjectName(QStringLiteral("DismissBannerButton"));
    dismiss->setText(QStringLiteral("\u2715"));
    dismiss->setToolTip(QStringLiteral("Dismiss for this scan"));
    // The button's text is a bare symbol, which would tell a screen reader's user nothing; the
    // tooltip's words stand in for it.
    dismiss->setAccessibleName(dismiss->toolTip());
    StyleClass::Add(dismiss, StyleClass::SmallButton);
    StyleClass::Add(dismiss, StyleClass::FlatButton);
    layout->addWidget(dismiss);
    m_dismissButton = dismiss;
    return banner;
}

// The order in which the panes are added fixes their indexes: tree 0, treemap 1, list 2.
// ApplyColumnWidths passes its stretch factors and sizes by these indexes, so a change of order
// has to be made in both places.
QWidget* MainWindow::BuildContent()
{
    m_contentColumns = new QSplitter(Qt::Horizontal, this);
    m_contentColumns->setObjectName(QStringLiteral("ContentColumns"));
    // Dragging a handle stops at a pane's minimum width and cannot close the pane. Panes are
    // hidden through the view model's flags, which a pane collapsed by hand would contradict.
    m_contentColumns->setChildrenCollapsible(false);
    m_contentColumns->addWidget(BuildTreePane());
    m_contentColumns->addWidget(BuildTreemapPane());
    m_contentColumns->addWidget(BuildListPane());
    // The splitter stacks each new pane below the ones before it, and assistive technology
    // lists children in stacking order: put them back in the order they show.
    for (QWidget* pane : {m_listPane, m_treemapPane, m_treePane})
        pane->lower();
    // Starting values: the side panes keep their width when the window is resized and the treemap
    // takes the difference. ApplyColumnWidths sets them anew from the view model's columns.
    m_contentColumns->setStretchFactor(0, 0);
    m_contentColumns->setStretchFactor(1, 1);
    m_contentColumns->setStretchFactor(2, 0);
    return m_contentColumns;
}

QWidget* MainWindow::BuildTreePane()
{
    m_treePane = new QFrame(this);
    m_treePane->setObjectName(QStringLiteral("TreePaneBorder"));
    StyleClass::Add(m_treePane, StyleClass::Panel);
    m_tree = new QTreeView(m_treePane);
    m_tree->setObjectName(QStringLiteral("TreePane"));
    m_tree->setAccessibleName(QStringLiteral("Directories"));
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setHeaderHidden(true);
    // Lets the view measure one row and use its height for all of them, which keeps large trees
    // quick. It holds only as long as the delegate draws rows of equal height.
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // On a right click the view emits customContextMenuRequested and shows no menu itself. The
    // treemap and the list do the same, so one item menu can serve all three.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_treeModel = new DirectoryTreeModel(m_tree);
    // Setting a model gives the view a new selection model. BindTree connects to that one, so the
    // model has to be in place before Bind and must not be swapped afterwards.
    m_tree->setModel(m_treeModel);
    // One column as wide as its widest shown row, and at least as wide as the pane. Only the
    // rows on screen are measured: measuring a thousand names takes the UI thread 100 ms.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Zero stands for the visible rows only; -1 would measure every row.
    m_tree->header()->setResizeContentsPrecision(0);
    // The delegate is told which roles to read, so the tree and the list can share it although
    // their models differ. Only the tree asks for secondary text, the size; the list has a column
    // for that.
    NameCellDelegate::Options cell;
    cell.HasIssuesRole = DirectoryTreeModel::HasIssuesRole;
    cell.SecondaryTextRole = DirectoryTreeModel::SizeTextRole;
    cell.NameFontKey = QStringLiteral("FontMono");
    cell.Spacing = 6;
    // A view does not take ownership of its delegate; the parent given here frees it.
    m_tree->setItemDelegate(new NameCellDelegate(cell, m_tree));
    Column(m_treePane)->addWidget(m_tree);
    return m_treePane;
}

QWidget* MainWindow::BuildTreemapPane()
{
    m_treemapPane = new QFrame(this);
    m_treemapPane->setObjectName(QStringLiteral("TreemapPaneBorder"));
    StyleClass::Add(m_treemapPane, StyleClass::TreemapPane);
    // In a narrow window the side panes give way before the treemap gets too small to read.
    m_treemapPane->setMinimumWidth(TreemapPaneMinimumWidth);
    QVBoxLayout* layout = Column(m_treemapPane);
    m_breadcrumb = new BreadcrumbBar(m_treemapPane);
    m_breadcrumb->setObjectName(QStringLiteral("Breadcrumb"));
    // BindPanes shows the breadcrumb once the treemap has a current root.
    m_breadcrumb->setVisible(false);
    layout->addWidget(m_breadcrumb);
    m_treemap = new TreemapControl(m_treemapPane);
    m_treemap->setObjectName(QStringLiteral("TreemapHost"));
    m_treemap->setAccessibleName(QStringLiteral("Treemap"));
    m_treemap->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_treemap, 1);

    // What to do first, over the empty treemap until there is a scan.
    m_emptyHint = new QLabel(
        QStringLiteral("Open a folder or a disk to see what takes up its space."), m_treemap);
    m_emptyHint->setObjectName(QStringLiteral("EmptyHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    // The label lies over the treemap, and without this it would take the clicks and moves meant
    // for the control below.
    m_emptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    StyleClass::Add(m_emptyHint, StyleClass::Muted);
    // A layout on the treemap itself keeps the hint centred at any size. It manages only the
    // label; what the control paints is not affected.
    auto* hintLayout = new QVBoxLayout(m_treemap);
    hintLayout->addWidget(m_emptyHint, 0, Qt::AlignCenter);
    return m_treemapPane;
}

// The list gets no model here. BindList sets it when the view model hands over its rows, and sizes
// the columns then, because the header has no sections before that.
QWidget* MainWindow::BuildListPane()
{
    m_listPane = new QFrame(this);
    m_listPane->setObjectName(QStringLiteral("ListPaneBorder"));
    StyleClass::Add(m_listPane, StyleClass::Panel);
    m_list = new QTableView(m_listPane);
    m_list->setObjectName(QStringLiteral("ListPane"));
    m_list->setAccessibleName(QStringLiteral("Contents"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next control; the arrow keys move between its rows.
    m_list->setTabKeyNavigation(false);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Selection covers whole rows, so every section would otherwise be highlighted as soon as a
    // row is selected.
    m_list->horizontalHeader()->setHighlightSections(false);
    // Further clicks on the same header go from one order to the other and then to no sort, which
    // reaches the model's sort as column -1.
    m_list->horizontalHeader()->setSortIndicatorClearable(true);
    NameCellDelegate::Options cell;
    cell.HasIssuesRole = ListRowsModel::HasIssuesRole;
    cell.Spacing = 4;
    cell.Margin = 4;
    // The Name column takes what the fixed columns leave and can be narrower than a name. The tree
    // needs no such cut, as its column grows with its contents and scrolls.
    cell.ElideName = true;
    m_list->setItemDelegateForColumn(ListRowsModel::NameColumn, new NameCellDelegate(cell, m_list));
    m_list->setItemDelegateForColumn(
        ListRowsModel::PercentColumn,
        new ProportionBarDelegate(ListRowsModel::PercentOfParentRole, m_list));
    Column(m_listPane)->addWidget(m_list);
    return m_listPane;
}

QWidget* MainWindow::BuildStatusBar()
{
    auto* status = new QFrame(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    StyleClass::Add(status, StyleClass::StatusBar);
    QVBoxLayout* layout = Column(status);
    m_statusText = new QLabel(status);
    m_statusText->setObjectName(QStringLiteral("StatusTextBlock"));
    // No accessible name of its own: a screen reader reads the text itself.
    layout->addWidget(m_statusText);
    m_progressBar = new QProgressBar(status);
    m_progressBar->setObjectName(QStringLiteral("ScanProgressBar"));
    m_progressBar->setAccessibleName(QStringLiteral("Scan progress"));
    // The same thousand steps as ProgressSteps in the bindings, so a share of 0.254 stands at 254.
    // BindStatusBar switches to a range of 0 to 0, Qt's busy bar, while a scan's total is unknown.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(4);
    m_progressBar->setVisible(false);
    // The column has no spacing of its own. This gap stays when the bar is hidden, so the status
    // bar's height changes by the bar's 4 pixels only.
    layout->addSpacing(4);
    layout->addWidget(m_progressBar);
    return status;
}

void MainWindow::BuildContextMenu()
{
    // The subclass is needed for the Delete item below: a plain QMenu would ignore its gesture
    // text.
    m_itemContextMenu = new ItemContextMenu(this);
    m_itemContextMenu->setObjectName(QStringLiteral("ItemContextMenu"));
    const auto add = [this](const char* name, const QString& text) {
        // The menu becomes the parent of the new action, which is why BindContextMenu can find it
        // with findChild under the name set next.
        QAction* action = m_itemContextMenu->addAction(text);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    add("OpenItem", QStringLiteral("Open"));
    add("OpenFolderItem", QStringLiteral("Open folder"));
    QAction* remove = add("DeleteItem", QStringLiteral("Delete"));
    // Shown for the key, which the window binds; only the open menu would take it here.
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    // With the window's context this shortcut would clash with m_deleteKey. Qt treats a key
    // claimed twice as ambiguous and triggers neither action, so Delete would stop working.
    remove->setShortcutContext(Qt::WidgetShortcut);
    // Read by ItemContextMenu::initStyleOption, which shows this word in place of the style's
    // abbreviation. It changes the drawn text only, not the key.
    remove->setProperty(ItemContextMenu::GestureTextProperty, QStringLiteral("Delete"));
    m_itemContextMenu->addSeparator();
    add("PropertiesItem", QStringLiteral("Properties"));
    m_itemContextMenu->addSeparator();
    add("CopyPathItem", QStringLiteral("Copy path"));
}

} // namespace harkel::ui
