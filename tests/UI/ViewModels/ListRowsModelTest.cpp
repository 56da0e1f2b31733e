/*
 * Checks how ListRowsModel turns a directory's rows into a table and updates it when the directory
 * changes. SetRows takes a finished list, while ShowDirectory and Reload work from a node and the
 * model sorts itself. The central rule is that a new list of the same directory changes the rows
 * in place, since a model reset would drop the selection. Lists above SynchronousLimit arrive
 * later, announced by Loaded.
 */
#include "UI/ViewModels/ListRowsModel.h"

#include "Core/Model/DirectoryNode.h"
#include "Support/NodeTree.h"
#include "Support/Qt/QtPrinting.h"
#include "Support/Qt/ViewModelTestSupport.h"
#include "UI/ViewModels/DirectoryNodeViewModel.h"
#include "UI/ViewModels/ListRowViewModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

using core::DirectoryNode;

using test::AddFile;

QStringList Names(const QAbstractItemModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, ListRowsModel::NameColumn).data().toString();
    return names;
}

// The list pane's stack: the rows behind a proxy sorted by size, largest first, with a
// selection on the proxy, every change checked by Qt's model tester.
struct ListPane
{
    // Sorting needs SortRole because the shown texts do not order by size: as text, "1000.0 B"
    // comes before "200.0 B". The dynamic setting sorts again when the source changes.
    ListPane()
    {
        proxy.setSourceModel(&model);
        proxy.setSortRole(ListRowsModel::SortRole);
        proxy.setDynamicSortFilter(true);
        proxy.sort(ListRowsModel::SizeColumn, Qt::DescendingOrder);
    }

    // selectedRows returns only rows selected in every column; none or several give an empty
    // string here.
    QString SelectedName() const
    {
        const QModelIndexList rows = selection.selectedRows(ListRowsModel::NameColumn);
        return rows.size() == 1 ? rows[0].data().toString() : QString();
    }

    // The order matters: the tester and the proxy refer to model, the selection to proxy, and each
    // must be destroyed before what it refers to.
    ListRowsModel model;
    QAbstractItemModelTester sourceTester{&model,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSortFilterProxyModel proxy;
    QItemSelectionModel selection{&proxy};
};

TEST(ListRowsModelTest, ARebuildOfTheSameDirectoryKeepsSelectionAndSortWithLiveSizes)
{
    auto root = std::make_shared<DirectoryNode>("/data", nullptr);
    DirectoryNode* a = root->GetOrAddSubdirectory("a");
    AddFile(a, "f", 300);
    AddFile(root->GetOrAddSubdirectory("b"), "f", 200);
    AddFile(root.get(), "c", 100);
    DirectoryNodeViewModel wrapper(root);
    ListPane pane;
    pane.model.SetRows(wrapper.ListRows());
    ASSERT_EQ(Names(pane.proxy), (QStringList{"a", "b", "c"}));
    // Row 1 is b with 200 bytes. The Rows flag selects the whole row, without which SelectedName()
    // would find nothing.
    pane.selection.select(pane.proxy.index(1, 0),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QSignalSpy reset(&pane.model, &QAbstractItemModel::modelReset);

    // "c" grows past the others, "a" goes away, "d" appears.
    AddFile(root.get(), "c2", 0);
    // Removed and added again, c is a new entry under an old name.
    ASSERT_TRUE(root->RemoveFile("c"));
    AddFile(root.get(), "c", 1000);
    ASSERT_TRUE(root->RemoveSubdirectory(a));
    AddFile(root.get(), "d", 50);
    pane.model.SetRows(wrapper.ListRows());

    // QItemSelectionModel forgets its selection on a reset, so b stays selected only if the rows
    // are changed in place. In the source, b goes from row 1 to row 0.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(Names(pane.proxy), (QStringList{"c", "b", "d", "c2"}));
    EXPECT_EQ(pane.SelectedName(), QStringLiteral("b"));
    const QModelIndex c = pane.proxy.index(0, ListRowsModel::SizeColumn);
    EXPECT_EQ(c.data().toString(), QStringLiteral("1000.0 B"));
    // The source keeps the new list's own order (subdirectories, then files, largest first).
    EXPECT_EQ(Names(pane.model), (QStringList{"b", "c", "d", "c2"}));
}

TEST(ListRowsModelTest, AnotherDirectoryResetsAndAFileAndDirectoryMayShareAName)
{
    auto root = std::make_shared<DirectoryNode>("/data", nullptr);
    DirectoryNode* x = root->GetOrAddSubdirectory("x");
    AddFile(x, "same", 10);
    AddFile(x->GetOrAddSubdirectory("same"), "f", 20);
    ListPane pane;
    // The wrapper is a temporary that is gone after this line, so the rows must not depend on it.
    pane.model.SetRows(DirectoryNodeViewModel(root).ListRows());
    QSignalSpy reset(&pane.model, &QAbstractItemModel::modelReset);

    DirectoryNodeViewModel xWrapper(std::shared_ptr<DirectoryNode>(root, x));
    auto rows = xWrapper.ListRows();
    pane.model.SetRows(rows);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(Names(pane.model), (QStringList{"same", "same"}));

    // A row object of an earlier list finds its entry in the current one.
    pane.model.SetRows(xWrapper.ListRows());
    // rows[1] is the file, listed after the directory of the same name. Matching by name alone
    // would give 0, so the kind has to count too.
    EXPECT_EQ(pane.model.IndexOf(*rows[1]), 1);
    EXPECT_FALSE(pane.model.RowAt(0)->NameBytes().empty());
    EXPECT_TRUE(pane.model.RowAt(0)->IsDirectory());

    pane.model.SetRows({});
    EXPECT_EQ(pane.model.rowCount(), 0);
}

TEST(ListRowsModelTest, ColumnsShowTheRowTextsAndSortByRawValues)
{
    auto root = std::make_shared<DirectoryNode>("/data", nullptr);
    AddFile(root.get(), "big", 3 * 1024 * 1024);
    ListRowsModel model;
    model.SetRows(DirectoryNodeViewModel(root).ListRows());
    const auto cell = [&](int column, int role = Qt::DisplayRole) {
        return model.index(0, column).data(role);
    };
    EXPECT_EQ(cell(ListRowsModel::SizeColumn).toString(), QStringLiteral("3.0 MB"));
    EXPECT_EQ(cell(ListRowsModel::SizeColumn, ListRowsModel::SortRole).toLongLong(),
              3 * 1024 * 1024);
    EXPECT_EQ(cell(ListRowsModel::ItemsColumn).toString(), QStringLiteral("1"));
    EXPECT_EQ(cell(ListRowsModel::PercentColumn).toString(), QStringLiteral("100%"));
    EXPECT_EQ(model.headerData(ListRowsModel::PercentColumn, Qt::Horizontal).toString(),
              QStringLiteral("%"));
    // Keys and columns must map both ways for every column. An unknown key gives -1, which sort()
    // takes as the rows' own order.
    for (int column = 0; column < ListRowsModel::ColumnCount; ++column)
        EXPECT_EQ(ListRowsModel::ColumnForSortKey(ListRowsModel::SortKey(column)), column);
    EXPECT_EQ(ListRowsModel::ColumnForSortKey(QStringLiteral("Bogus")), -1);
}

} // namespace
} // namespace harkel::ui

namespace harkel::ui {
namespace {

TEST(ListRowsModelSortTest, TheModelSortsItselfAndAnnouncesOnlyTheUsersSort)
{
    auto root = std::make_shared<DirectoryNode>("/data", nullptr);
    AddFile(root.get(), "B", 30);
    AddFile(root.get(), "c", 10);
    AddFile(root.get(), "a", 20);
    // d holds 5 + 6 = 11 bytes in two files: by size it falls between a (20) and c (10), by item
    // count it comes last.
    DirectoryNode* d = root->GetOrAddSubdirectory("d");
    AddFile(d, "f", 5);
    AddFile(d, "g", 6);
    const test::LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
    ListRowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy sorted(&model, &ListRowsModel::SortChanged);
    model.ShowDirectory(root);
    EXPECT_EQ(Names(model), (QStringList{"d", "B", "a", "c"}));

    struct Case
    {
        int column;
        Qt::SortOrder order;
        QStringList names;
    };
    // By name, a comes before B because case does not decide; plain byte order would put B first.
    const Case cases[] = {
        {ListRowsModel::NameColumn, Qt::AscendingOrder, {"a", "B", "c", "d"}},
        {ListRowsModel::SizeColumn, Qt::DescendingOrder, {"B", "a", "d", "c"}},
        // Equal keys keep the rows' own order.
        {ListRowsModel::ItemsColumn, Qt::AscendingOrder, {"B", "a", "c", "d"}},
        {-1, Qt::AscendingOrder, {"d", "B", "a", "c"}},
    };
    for (const Case& c : cases) {
        model.sort(c.column, c.order);
        EXPECT_EQ(Names(model), c.names) << c.column;
        ASSERT_FALSE(sorted.isEmpty());
        // Takes away the one signal of this sort; a second one would be left over and fail the
        // later check that the spy is empty.
        EXPECT_EQ(sorted.takeLast(), (QVariantList{c.column, QVariant::fromValue(c.order)}));
    }
    // This repeats the last case, so nothing is announced, and ApplySort sends no signal even for
    // a new order. Ascending by share, 10, 11, 20 and 30 bytes give c, d, a, B.
    model.sort(-1, Qt::AscendingOrder);
    model.ApplySort(ListRowsModel::PercentColumn, Qt::AscendingOrder);
    EXPECT_EQ(Names(model), (QStringList{"c", "d", "a", "B"}));
    EXPECT_TRUE(sorted.isEmpty());
    // The sort holds for the next directory.
    model.ShowDirectory(std::shared_ptr<DirectoryNode>(root, d));
    EXPECT_EQ(model.SortColumn(), ListRowsModel::PercentColumn);
}

// A list above the synchronous limit is built and sorted on the pool; the UI thread swaps the
// result in, keeping the selected entry selected where the new order puts it.
TEST(ListRowsModelSortTest, ABigDirectoryLoadsOnThePoolAndKeepsTheSelection)
{
    auto root = std::make_shared<DirectoryNode>("/big", nullptr);
    std::vector<core::FileEntry> files;
    // Just over the limit, so the list is not built at once. Sizes rise with the number, which
    // puts the last file first in descending order.
    const int count = static_cast<int>(ListRowsModel::SynchronousLimit) + 100;
    for (int i = 0; i < count; ++i)
        files.push_back({"f" + std::to_string(i), 1000 + i, 0});
    test::AddFiles(*root, std::move(files));

    ListRowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QItemSelectionModel selection(&model);
    QSignalSpy loaded(&model, &ListRowsModel::Loaded);
    // Watches from before the first load, so the final count covers the first filling as well as
    // the reloads.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.ApplySort(ListRowsModel::SizeColumn, Qt::DescendingOrder);
    model.ShowDirectory(root);
    EXPECT_TRUE(model.IsLoading());
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(loaded.wait(10000));
    ASSERT_EQ(model.rowCount(), count);
    EXPECT_EQ(model.RowAt(0)->NameBytes(), "f" + std::to_string(count - 1));
    selection.select(model.index(10, 0),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const std::string selected = model.RowAt(10)->NameBytes();
    loaded.clear();

    // Another file grows past all, twice while a load runs: the requests fold into one more.
    ASSERT_TRUE(root->RemoveFile("f0"));
    // 1 << 30 bytes tops the other files, so f0 moves from the last row to the first and pushes
    // the rest down by one: the selected row 10 becomes row 11.
    AddFile(root.get(), "f0", 1 << 30);
    model.Reload();
    model.Reload();
    model.Reload();
    // Waits for loading to end, not for one Loaded signal, which may belong to the first of two
    // loads: the first Reload starts one, the other two share the next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.IsLoading(); }, 10000));
    EXPECT_LE(loaded.count(), 2);
    EXPECT_EQ(model.RowAt(0)->NameBytes(), "f0");
    const QModelIndexList rows = selection.selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].row(), 11);
    EXPECT_EQ(model.RowAt(11)->NameBytes(), selected);
    EXPECT_EQ(reset.count(), 0);
}

} // namespace
} // namespace harkel::ui
