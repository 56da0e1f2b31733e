// A plain Qt Widgets window with the same kinds of widgets as Harkel's main window and nothing of
// Harkel's: the floor that harkel-startup-bench holds the program's start-up against.
//
//   harkel-bare-window
//
// A 1200 x 800 window: a row of tool buttons with icons, a splitter with a tree view, a
// custom-painted pane with a centred label and a four-column table view, and a status line with
// a progress bar. The default style and fonts, no style sheet, no settings, no fonts of its own.
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The treemap's place: a widget that paints itself.
class PaintedPane final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x30, 0x30, 0x30));
    }
};

QIcon Square(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
    return QIcon(pixmap);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(1200, 800);

    auto* root = new QWidget(&window);
    auto* rows = new QVBoxLayout(root);
    rows->setContentsMargins(0, 0, 0, 0);

    auto* toolbar = new QFrame(root);
    auto* buttons = new QHBoxLayout(toolbar);
    for (const char* text : {"Open disk", "Open", "Rescan", "Stop", "Up", "Reset zoom", "Tree",
                             "Treemap", "List", "Free space", "Settings"}) {
        auto* button = new QToolButton(toolbar);
        button->setText(QString::fromLatin1(text));
        button->setIcon(Square(QColor(0x4a, 0x90, 0xd9)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    rows->addWidget(toolbar);

    auto* columns = new QSplitter(Qt::Horizontal, root);
    auto* tree = new QTreeView(columns);
    tree->setHeaderHidden(true);
    tree->setModel(new QStandardItemModel(0, 1, tree));
    auto* painted = new PaintedPane(columns);
    auto* hint = new QLabel(
        QStringLiteral("Open a folder or a disk to see what takes up its space."), painted);
    auto* hintLayout = new QVBoxLayout(painted);
    hintLayout->addWidget(hint, 0, Qt::AlignCenter);
    auto* list = new QTableView(columns);
    auto* rowsModel = new QStandardItemModel(0, 4, list);
    rowsModel->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"),
                                          QStringLiteral("Items"), QStringLiteral("%")});
    list->setModel(rowsModel);
    list->verticalHeader()->hide();
    list->setSortingEnabled(true);
    columns->addWidget(tree);
    columns->addWidget(painted);
    columns->addWidget(list);
    columns->setSizes({240, 640, 320});
    rows->addWidget(columns, 1);

    auto* status = new QFrame(root);
    auto* statusRows = new QVBoxLayout(status);
    statusRows->addWidget(new QLabel(QStringLiteral("Idle"), status));
    auto* progress = new QProgressBar(status);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    progress->setVisible(false);
    statusRows->addWidget(progress);
    rows->addWidget(status);

    window.setCentralWidget(root);
    window.show();
    return QApplication::exec();
}
