/*
 * Checks how far a tree view scrolls to show its selection: vertically by the least movement, and
 * sideways only for an item wholly out of view. The fixture pins row height, indentation and
 * viewport size, so expected offsets follow by arithmetic. Select scrolls at once through
 * ScrollSelectionIntoView, while tests using setCurrentIndex must let the event loop run first. A
 * separate test changes the density and expects the selected row to hold its place. The view needs
 * its model before Attach is called.
 */
#include "UI/Util/Widgets/TreeViewScrollLock.h"

#include "Support/TempDir.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Theming/ThemeManager.h"
#include "UI/Util/Widgets/ApplicationStyler.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

// Each fixture item gets this height through its size hint, so top-level row n starts at n * 20
// pixels as long as nothing above it is expanded.
constexpr int RowHeight = 20;
constexpr int Indent = 20;

// A view 200 by 100 (viewport) over 40 top-level rows of 20 pixels; row 5 holds a chain of
// 15 nested rows, row 6 has 10 children. The column is far wider than the viewport.
class TreeViewScrollLockTest : public testing::Test
{
protected:
    TreeViewScrollLockTest()
    {
        for (int row = 0; row < 40; ++row) {
            auto* item = Item(QStringLiteral("row %1").arg(row));
            m_model.appendRow(item);
            if (row == 5) {
                // Moves down one level per pass, so each new item becomes the only child of the
                // one before.
                QStandardItem* parent = item;
                for (int depth = 1; depth <= 15; ++depth) {
                    auto* child = Item(QStringLiteral("level %1").arg(depth));
                    parent->appendRow(child);
                    parent = child;
                }
            } else if (row == 6) {
                for (int child = 0; child < 10; ++child)
                    item->appendRow(Item(QStringLiteral("child %1").arg(child)));
            }
        }
        m_view.setModel(&m_model);
        m_view.setHeaderHidden(true);
        m_view.setIndentation(Indent);
        // Stretching would tie the column to the viewport's width. A fixed 2000 pixels leaves 1800
        // to scroll in a 200-pixel viewport, enough for the offset of 1500 used below.
        m_view.header()->setStretchLastSection(false);
        m_view.setColumnWidth(0, 2000);
        // Bars that are always shown keep the viewport's size from changing when rows are
        // expanded.
        m_view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        TreeViewScrollLock::Attach(&m_view);
        m_view.show();
        // The view's size less its viewport's is what the frame and scroll bars take. Adding it
        // makes the viewport itself 200 by 100.
        m_view.resize(200 + (m_view.width() - m_view.viewport()->width()),
                      100 + (m_view.height() - m_view.viewport()->height()));
        QCoreApplication::processEvents();
    }

    static QStandardItem* Item(const QString& text)
    {
        auto* item = new QStandardItem(text);
        item->setSizeHint(QSize(60, RowHeight));
        return item;
    }

    void Select(const QModelIndex& index)
    {
        m_view.selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        // Called directly because selecting the row that is already selected raises no selection
        // change, and neighbouring cases in the table below do select the same row.
        TreeViewScrollLock::ScrollSelectionIntoView(&m_view);
    }

    void ScrollTo(int left, int top)
    {
        m_view.horizontalScrollBar()->setValue(left);
        m_view.verticalScrollBar()->setValue(top);
    }
    int Left() const { return m_view.horizontalScrollBar()->value(); }
    int Top() const { return m_view.verticalScrollBar()->value(); }

    QStandardItemModel m_model;
    QTreeView m_view;
};

TEST_F(TreeViewScrollLockTest, ScrollsVerticallyByTheLeastMovementForTheRowAlone)
{
    // The expected offsets below hold only for this height.
    ASSERT_EQ(m_view.viewport()->height(), 100);
    // Examples: row 6 covers pixels 120 to 140, so from offset 0 the view moves to 140 - 100 = 40.
    // Row 4 starts at 80, so from 300 or 85 it moves back to 80. From 40, row 6 just fits and
    // nothing moves.
    const struct
    {
        const char* what;
        int top;      // vertical offset before
        int row;      // top-level row selected
        int expected; // vertical offset after
    } cases[] = {
        {"fully visible: unchanged", 0, 2, 0},
        {"expanded children run past the bottom: unchanged", 40, 6, 40},
        {"just below: its bottom meets the viewport's", 0, 6, 6 * RowHeight + RowHeight - 100},
        {"partly below", 15, 5, 5 * RowHeight + RowHeight - 100},
        {"above: its top meets the viewport's", 300, 4, 4 * RowHeight},
        {"partly above", 85, 4, 4 * RowHeight},
    };
    // The children open below row 6, so rows 0 to 6 keep their positions.
    m_view.expand(m_model.index(6, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollTo(0, c.top);
        Select(m_model.index(c.row, 0));
        EXPECT_EQ(Top(), c.expected);
        EXPECT_EQ(Left(), 0);
    }
}

TEST_F(TreeViewScrollLockTest, ScrollsSidewaysOnlyForAnItemWhollyOutside)
{
    // Level 12 starts at 13 indents (the top level has one) = 260 pixels: right of a 200-pixel
    // viewport.
    m_view.expandRecursively(m_model.index(5, 0));
    // Follows the first child twelve times from row 5, ending at "level 12".
    QModelIndex deep = m_model.index(5, 0);
    for (int depth = 1; depth <= 12; ++depth)
        deep = m_model.index(0, 0, deep);
    const int deepLeft = 13 * Indent;

    ScrollTo(0, 0);
    Select(deep);
    EXPECT_EQ(Left(), deepLeft);

    // Partly visible sideways (its left edge 40 pixels left of the viewport): no sideways move.
    ScrollTo(deepLeft + 40, 0);
    Select(deep);
    EXPECT_EQ(Left(), deepLeft + 40);

    // A shallow item whose text lies left of the view (its row runs on to the column's end):
    // back to its left edge.
    const QModelIndex level1 = m_model.index(0, 0, m_model.index(5, 0));
    ScrollTo(1500, 0);
    Select(level1);
    // Level 1 sits two indents in, so the view returns to 40 pixels rather than to 0.
    EXPECT_EQ(Left(), 2 * Indent);
}

TEST_F(TreeViewScrollLockTest, SelectionChangesScrollOnceTheEventLoopRuns)
{
    EXPECT_FALSE(m_view.hasAutoScroll());
    ScrollTo(0, 0);
    m_view.setCurrentIndex(m_model.index(30, 0)); // selects, and the view no longer scrolls itself
    // Still 0 because the scroll is deferred. Once events have run, row 30's bottom at 620 meets
    // the viewport's, giving 520.
    EXPECT_EQ(Top(), 0);
    QTest::qWait(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Top(), 30 * RowHeight + RowHeight - 100);
}

TEST_F(TreeViewScrollLockTest, FollowsALaterModel)
{
    QStandardItemModel other;
    for (int row = 0; row < 40; ++row)
        other.appendRow(Item(QStringLiteral("other %1").arg(row)));
    // Attach ran against m_model, so the scroll below depends on the new selection model being
    // followed too.
    m_view.setModel(&other);
    QCoreApplication::processEvents();
    ScrollTo(0, 0);

    m_view.setCurrentIndex(other.index(20, 0));
    QTest::qWait(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Top(), 20 * RowHeight + RowHeight - 100);
}

// A density change gives the rows other heights while the view keeps its offset in pixels: the
// selected row keeps its place in the viewport instead of drifting out of it.
TEST(TreeViewScrollLockRestyleTest, ADensityChangeKeepsTheSelectedRowInPlace)
{
    test::TempDir dir;
    // Shared by the theme manager and the styler, and declared first so that it outlives both.
    ApplicationResources resources;
    ThemeManager themes(resources, QString::fromStdString(dir.PathString()));
    ApplicationStyler styler(*qApp, resources);
    // Sets the density before applying the theme, then lets events run so the new row heights are
    // in place before anything is measured.
    const auto apply = [&](DensityPreset density) {
        themes.SetDensity(density);
        QString error;
        ASSERT_TRUE(themes.TryApplyTheme(QStringLiteral("Dark"), error)) << error.toStdString();
        QTest::qWait(1);
        QCoreApplication::processEvents();
    };
    QStandardItemModel model;
    for (int row = 0; row < 300; ++row)
        model.appendRow(new QStandardItem(QStringLiteral("folder %1").arg(row)));
    QTreeView view;
    view.setModel(&model);
    view.setHeaderHidden(true);
    TreeViewScrollLock::Attach(&view);
    view.resize(300, 400);
    view.show();
    apply(DensityPreset::Comfortable);

    const QModelIndex selected = model.index(150, 0);
    view.setCurrentIndex(selected);
    QTest::qWait(1);
    QCoreApplication::processEvents();
    // Halfway down the viewport.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() +
                                       view.visualRect(selected).top() - 200);
    // visualRect is relative to the viewport, so scrolling by its top less 200 brings the row to
    // 200; a row at 370 would scroll 170 further.
    ASSERT_EQ(view.visualRect(selected).top(), 200);
    const int comfortable = view.visualRect(selected).height();

    for (const DensityPreset density : {DensityPreset::Compact, DensityPreset::Spacious}) {
        SCOPED_TRACE(static_cast<int>(density));
        apply(density);
        const QRect row = view.visualRect(selected);
        // If the height had not changed, the row would stay in place without any correction and
        // the next check would prove nothing.
        ASSERT_NE(row.height(), comfortable);
        EXPECT_EQ(row.top(), 200);
    }
}

using TreeViewScrollLockDeathTest = testing::Test;

TEST_F(TreeViewScrollLockDeathTest, AttachingBeforeTheModelIsAProgrammingError)
{
#ifdef QT_NO_DEBUG
    // The exception has to come before the view is altered, hence the check that autoscroll is
    // still on.
    QTreeView view;
    EXPECT_THROW(TreeViewScrollLock::Attach(&view), std::logic_error);
    EXPECT_TRUE(view.hasAutoScroll()); // left as it was
#else
    EXPECT_DEATH(
        {
            QTreeView view;
            TreeViewScrollLock::Attach(&view);
        },
        "attach after");
#endif
}

} // namespace
} // namespace harkel::ui
