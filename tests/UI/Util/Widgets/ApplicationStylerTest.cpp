#include "UI/Util/Widgets/ApplicationStyler.h"

#include "Support/Qt/QtPrinting.h"
#include "Support/TempDir.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Theming/ThemeManager.h"
#include "UI/Util/Widgets/StyleClass.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace harkel::ui {
namespace {

QColor PixelAt(QWidget* widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point);
}

class ApplicationStylerTest : public testing::Test
{
protected:
    ApplicationStylerTest()
    {
        // A window as the program builds them: a toolbar frame with a button, and a window
        // background around it.
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(20, 20, 20, 20);
        m_toolbar = new QFrame;
        StyleClass::Add(m_toolbar, StyleClass::Toolbar);
        auto* toolbarLayout = new QHBoxLayout(m_toolbar);
        toolbarLayout->setContentsMargins(0, 0, 0, 0);
        m_button = new QPushButton(QStringLiteral("Open"));
        toolbarLayout->addWidget(m_button);
        toolbarLayout->addStretch();
        layout->addWidget(m_toolbar);
        layout->addStretch();
        m_window.resize(400, 300);
        m_window.show();
    }

    void Apply(const QString& name, DensityPreset density)
    {
        m_themes.SetDensity(density);
        QString error;
        ASSERT_TRUE(m_themes.TryApplyTheme(name, error)) << error.toStdString();
        QApplication::processEvents();
    }

    test::TempDir m_dir;
    ApplicationResources m_resources;
    ThemeManager m_themes{m_resources, QString::fromStdString(m_dir.PathString())};
    ApplicationStyler m_styler{*qApp, m_resources};
    QWidget m_window;
    QFrame* m_toolbar = nullptr;
    QPushButton* m_button = nullptr;
};

// One apply restyles the open window: backgrounds, paddings and the palette's variant together.
TEST_F(ApplicationStylerTest, ApplyingAThemeRestylesOpenWindowsAtOnce)
{
    Apply("Light", DensityPreset::Comfortable);
    EXPECT_EQ(PixelAt(&m_window, {5, 5}), QColor("#f0f0f0"));
    EXPECT_EQ(PixelAt(m_toolbar, {1, 1}), QColor("#e6e6e6"));
    EXPECT_EQ(m_button->palette().color(QPalette::ButtonText), QColor("#262626"));
    const QSize comfortable = m_button->sizeHint();

    Apply("Dark", DensityPreset::Spacious);
    EXPECT_EQ(PixelAt(&m_window, {5, 5}), QColor("#252525"));
    EXPECT_EQ(PixelAt(m_toolbar, {1, 1}), QColor("#1e1e1e"));
    EXPECT_EQ(m_button->palette().color(QPalette::ButtonText), QColor("#dddddd"));
    // Padding 10,4 became 14,5.6: 8 pixels wider and 4 higher (5.6 rounds to 6).
    EXPECT_EQ(m_button->sizeHint(), comfortable + QSize(8, 4));
    // The toolbar's padding follows too: 8 became 11.2.
    EXPECT_EQ(m_button->x(), 11);
}

// Every window follows a change: the window, a dialog of it, a window of its own, a widget
// polished on its own before it was put in the window and one taken out of the window to be a
// window itself. Each one paints again afterwards.
TEST_F(ApplicationStylerTest, EveryWindowFollowsAThemeChange)
{
    const auto toolbar = [](QWidget* parent) {
        auto* frame = new QFrame(parent);
        StyleClass::Add(frame, StyleClass::Toolbar);
        frame->resize(50, 50);
        return frame;
    };
    QDialog dialog(&m_window);
    QFrame* inDialog = toolbar(&dialog);
    dialog.show();
    QWidget own;
    QFrame* inOwn = toolbar(&own);
    own.show();
    QFrame* early = toolbar(nullptr);
    early->ensurePolished();
    m_window.layout()->addWidget(early);
    QFrame* taken = toolbar(&m_window);
    taken->ensurePolished();
    taken->setParent(nullptr);
    taken->show();
    const std::unique_ptr<QFrame> ownsTaken(taken);

    for (const auto& [theme, color] : {std::pair{"Dark", "#1e1e1e"}, {"Light", "#e6e6e6"}}) {
        Apply(theme, DensityPreset::Comfortable);
        for (const auto& [name, frame] : {std::pair{"window", m_toolbar},
                                          {"dialog", inDialog},
                                          {"own window", inOwn},
                                          {"polished early", early},
                                          {"taken out", taken}})
            EXPECT_EQ(PixelAt(frame, {1, 1}), QColor(color)) << theme << ", " << name;
        for (QWidget* window :
             {&m_window, static_cast<QWidget*>(&dialog), &own, static_cast<QWidget*>(taken)})
            EXPECT_TRUE(window->updatesEnabled()) << theme;
    }
}

// Qt would restyle a widget once for each of its ancestors; views lay out their rows each time.
TEST_F(ApplicationStylerTest, AThemeChangeSendsEachWidgetOneStyleChange)
{
    class Counter final : public QObject
    {
    public:
        int Changes = 0;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            Changes += event->type() == QEvent::StyleChange;
            return false;
        }
    };
    auto* tree = new QTreeView(m_toolbar);
    tree->show();
    Counter onTree;
    Counter onViewport;
    tree->installEventFilter(&onTree);
    tree->viewport()->installEventFilter(&onViewport);
    for (const char* theme : {"Light", "Dark"}) {
        onTree.Changes = onViewport.Changes = 0;
        Apply(theme, DensityPreset::Comfortable);
        EXPECT_EQ(onTree.Changes, 1) << theme;
        EXPECT_EQ(onViewport.Changes, 1) << theme;
    }
}

TEST_F(ApplicationStylerTest, RowHeightsAndSplittersFollowTheDensity)
{
    QStandardItemModel model(3, 2);
    QTableView before;
    before.setModel(&model);
    QTreeView tree;
    tree.setModel(&model);
    QSplitter splitter;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    for (QWidget* w : {static_cast<QWidget*>(&before), static_cast<QWidget*>(&tree),
                       static_cast<QWidget*>(&splitter)})
        w->show();

    Apply("Dark", DensityPreset::Spacious);
    QTableView after; // made after the apply
    after.setModel(&model);
    after.show();
    QApplication::processEvents();

    EXPECT_EQ(before.rowHeight(0), 45); // 44.8
    EXPECT_EQ(after.rowHeight(2), 45);
    EXPECT_EQ(tree.visualRect(model.index(0, 0)).height(), 45);
    EXPECT_EQ(splitter.handleWidth(), 4);

    Apply("Dark", DensityPreset::Compact);
    EXPECT_GE(before.rowHeight(0), 19); // 19.2, or the text's own height when that is more
    EXPECT_LT(before.rowHeight(0), 32);
    EXPECT_EQ(tree.visualRect(model.index(0, 0)).height(),
              std::max(19, tree.fontMetrics().height()));
}

// The tree and list panes paint the panel's colour in every theme, also where the palette's base
// (the treemap's backdrop) is another colour.
TEST_F(ApplicationStylerTest, PanelViewsPaintThePanelColour)
{
    QStandardItemModel model(1, 1);
    QFrame panel;
    StyleClass::Add(&panel, StyleClass::Panel);
    auto* tree = new QTreeView(&panel);
    tree->setModel(&model);
    tree->setHeaderHidden(true);
    (new QVBoxLayout(&panel))->addWidget(tree);
    panel.resize(200, 200);
    panel.show();
    for (const auto& [theme, color] : {std::pair{"Dark", "#252525"},
                                       {"Light", "#fafafa"},
                                       {"SolarizedDark", "#073642"},
                                       {"SolarizedLight", "#eee8d5"}}) {
        Apply(theme, DensityPreset::Comfortable);
        EXPECT_EQ(PixelAt(tree, {100, 150}), QColor(color)) << theme;
    }
}

// A tree's expand arrow stays visible on the selected row: drawn in the selection's text colour,
// not in the window text's, which can all but vanish on the accent.
TEST_F(ApplicationStylerTest, ExpandArrowsShowOnTheSelectedRow)
{
    QStandardItemModel model;
    auto* parent = new QStandardItem(QStringLiteral("folder"));
    parent->appendRow(new QStandardItem(QStringLiteral("child")));
    model.appendRow(parent);
    QTreeView tree;
    tree.setModel(&model);
    tree.setHeaderHidden(true);
    tree.resize(200, 100);
    tree.show();
    tree.selectionModel()->select(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    for (const char* theme : {"Dark", "Light"}) {
        Apply(theme, DensityPreset::Comfortable);
        const QRect row = tree.visualRect(model.index(0, 0));
        const QImage image = tree.viewport()->grab().toImage().copy(
            QRect(row.left() - tree.indentation(), row.top(), tree.indentation(), row.height()));
        const QColor highlight = tree.palette().color(QPalette::Highlight);
        // The arrow's colour: the pixel farthest from the selection's colour.
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        QColor arrow = highlight;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (distance(image.pixelColor(x, y), highlight) > distance(arrow, highlight))
                    arrow = image.pixelColor(x, y);
        EXPECT_GT(distance(arrow, highlight), 200) << theme;
    }
}

// A theme's values go into the style sheet; a hostile one must not be able to add rules.
TEST_F(ApplicationStylerTest, ThemeValuesCannotBreakOutOfTheStyleSheet)
{
    std::ofstream(m_dir.Path() / "Odd.axaml")
        << "<ResourceDictionary xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\">"
           "<FontFamily x:Key=\"FontMono\">A\"; } QWidget { color: red; } *{ x:\"</FontFamily>"
           "<x:Double x:Key=\"FontSizeLarge\">1e400</x:Double>"
           "<x:Double x:Key=\"DensityRowMinHeight\">-5</x:Double></ResourceDictionary>";
    Apply("Odd", DensityPreset::Comfortable);
    const QString css = m_window.styleSheet();
    EXPECT_FALSE(css.contains("QWidget {")) << css.toStdString();
    EXPECT_TRUE(css.contains("font-size: 1000px; font-weight: 600;")) << css.toStdString();
}

TEST(ApplicationStylerLifetimeTest, PutsTheApplicationsLookBackWhenItEnds)
{
    const QString styleSheet = qApp->styleSheet();
    const QColor window = QApplication::palette().color(QPalette::Window);
    QWidget shown;
    {
        ApplicationResources resources;
        resources.SetRequestedThemeVariant(ThemeVariant::Light);
        const ApplicationStyler styler(*qApp, resources);
        shown.show();
        EXPECT_FALSE(shown.styleSheet().isEmpty());
    }
    EXPECT_TRUE(shown.styleSheet().isEmpty());
    EXPECT_EQ(qApp->styleSheet(), styleSheet);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), window);
}

} // namespace
} // namespace harkel::ui
