/*
 * Keeps a table's selected row and a view model's selected item in step and checks both
 * directions. The fixture puts three file rows behind a descending name sort, then attaches the
 * bridge with a getter and a setter on the owner. Tests drive one side, through selectRow or Set,
 * and read the other through owner.Item or SelectedRow. The owner's write counter shows whether a
 * change came back as an echo. The grid needs its model before Attach is called.
 */
#include "UI/Util/Widgets/DataGridSelectionBridge.h"

#include "Core/Model/DirectoryNode.h"
#include "Support/NodeTree.h"
#include "UI/ViewModels/DirectoryNodeViewModel.h"
#include "UI/ViewModels/ListRowViewModel.h"
#include "UI/ViewModels/ListRowsModel.h"

#include <QCoreApplication>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

using core::DirectoryNode;

// A view model's selected item, counting the writes it gets.
class SelectionOwner : public ViewModelBase
{
public:
    std::shared_ptr<ISelectableItem> Item;
    int Writes = 0;

    QStringList AnnouncedProperties() const override { return {QStringLiteral("SelectedItem")}; }

    void Set(std::shared_ptr<ISelectableItem> value)
    {
        // Counted before the equality check, so an echo that writes back the value already held
        // still shows up.
        ++Writes;
        if (Item == value)
            return;
        Item = std::move(value);
        OnPropertyChanged(QStringLiteral("SelectedItem"));
    }
};

// A directory of three files in a grid sorted by name (through a proxy), bridged to the owner.
class DataGridSelectionBridgeTest : public testing::Test
{
protected:
    DataGridSelectionBridgeTest()
    {
        for (const auto& [name, bytes] : {std::pair{"big", 300}, {"mid", 200}, {"small", 100}})
            test::AddFile(*node, name, bytes);
        rows.SetRows(directory->ListRows());
        proxy.setSourceModel(&rows);
        proxy.setSortRole(ListRowsModel::SortRole);
        // Gives small, mid, big in grid rows 0 to 2, while the rows model holds big, mid, small.
        // Confusing a proxy row with a source row would therefore swap small and big.
        proxy.sort(ListRowsModel::NameColumn, Qt::DescendingOrder);
        grid.setModel(&proxy);
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.setSelectionMode(QAbstractItemView::SingleSelection);
        DataGridSelectionBridge::Attach(
            &grid, {&owner, [this] { return owner.Item; },
                    [this](std::shared_ptr<ISelectableItem> item) { owner.Set(std::move(item)); }});
    }

    ListRowsModel::RowPtr Row(const char* name) const
    {
        for (const auto& row : rows.Rows()) {
            if (row->NameBytes() == name)
                return row;
        }
        return nullptr;
    }
    ListRowsModel::RowPtr SelectedRow() const
    {
        // These are proxy indexes; reading RowRole through them yields the row object without
        // mapping to the source model first.
        const QModelIndexList selected = grid.selectionModel()->selectedRows();
        return selected.isEmpty()
                   ? nullptr
                   : selected.first().data(ListRowsModel::RowRole).value<ListRowsModel::RowPtr>();
    }

    // Declared before directory, whose initializer wraps it.
    std::shared_ptr<DirectoryNode> node = std::make_shared<DirectoryNode>("/data", nullptr);
    DirectoryNodeViewModel::Ptr directory = std::make_shared<DirectoryNodeViewModel>(node);
    ListRowsModel rows;
    QSortFilterProxyModel proxy;
    QTableView grid;
    SelectionOwner owner;
};

TEST_F(DataGridSelectionBridgeTest, GridSelectionBecomesTheSelectedItemWithoutEcho)
{
    grid.selectRow(0); // "small", first by name descending
    EXPECT_EQ(owner.Item, Row("small"));
    EXPECT_EQ(owner.Writes, 1);
    EXPECT_EQ(SelectedRow(), Row("small"));

    grid.selectRow(2);
    EXPECT_EQ(owner.Item, Row("big"));

    // Clearing the grid leaves the view model's selection alone.
    grid.clearSelection();
    EXPECT_EQ(owner.Item, Row("big"));
    EXPECT_EQ(owner.Writes, 2);
}

TEST_F(DataGridSelectionBridgeTest, SelectedItemSelectsItsRowOrClearsTheGrid)
{
    owner.Set(Row("mid"));
    EXPECT_EQ(SelectedRow(), Row("mid"));
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(owner.Writes, 1); // the grid's own change did not come back

    // A tree directory clears the grid.
    owner.Set(directory);
    EXPECT_EQ(SelectedRow(), nullptr);
    EXPECT_EQ(owner.Item, directory);

    // Rows rebuilt: the old row object is not in the grid any more, though an equal entry is.
    owner.Set(Row("big"));
    // Holding the old row keeps its address from being reused, so the pointer comparison after the
    // rebuild means something.
    const ListRowsModel::RowPtr old = Row("big");
    rows.SetRows(directory->ListRows());
    ASSERT_NE(Row("big"), old);
    // The owner already holds old at this point. Without the null in between, Set(old) would stop
    // at its equality check and announce nothing to the bridge.
    owner.Set(nullptr);
    owner.Set(old);
    EXPECT_EQ(SelectedRow(), nullptr);
    EXPECT_FALSE(DataGridSelectionBridge::ViewContains(&grid, old.get()));
    EXPECT_TRUE(DataGridSelectionBridge::ViewContains(&grid, Row("big").get()));
}

TEST_F(DataGridSelectionBridgeTest, FollowsALaterModel)
{
    ListRowsModel other;
    other.SetRows(directory->ListRows());
    grid.setModel(&other); // a new selection model
    QCoreApplication::processEvents();

    grid.selectRow(2); // in the rows' own order: small
    EXPECT_EQ(owner.Item, other.RowAt(2));
    // Row 0 is big here, since this model is not sorted by name.
    owner.Set(other.RowAt(0));
    EXPECT_EQ(grid.selectionModel()->selectedRows().value(0).row(), 0);
}

using DataGridSelectionBridgeDeathTest = testing::Test;

TEST_F(DataGridSelectionBridgeDeathTest, AttachingBeforeTheModelIsAProgrammingError)
{
    const auto attach = [] {
        QTableView grid;
        SelectionOwner owner;
        DataGridSelectionBridge::Attach(&grid, {&owner, [] { return nullptr; }, [](auto) {}});
    };
#ifdef QT_NO_DEBUG
    // With QT_NO_DEBUG the mistake surfaces as an exception; otherwise the process dies with a
    // message containing "attach after".
    EXPECT_THROW(attach(), std::logic_error);
#else
    EXPECT_DEATH(attach(), "attach after");
#endif
}

} // namespace
} // namespace harkel::ui
