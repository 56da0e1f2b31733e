#include "UI/DirectoryTreeModel.h"

#include "Core/Model/DirectoryNode.h"
#include "Support/NodeTree.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPaintEvent>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace harkel::ui {
namespace {

using core::DirectoryNode;
using Ptr = DirectoryNodeViewModel::Ptr;

using test::AddFile;

// A scanned root "/data" with subdirectories a (holding a1, a2) and b, and the model over it.
// Qt's model tester fetches every branch it can, so tests that check laziness go without it.
class DirectoryTreeModelTest : public testing::Test
{
protected:
    DirectoryTreeModelTest()
    {
        a = node->GetOrAddSubdirectory("a");
        b = node->GetOrAddSubdirectory("b");
        a->GetOrAddSubdirectory("a1");
        a->GetOrAddSubdirectory("a2");
        AddFile(b, "f", 100);
        model.SetRoots({root});
    }

    QModelIndex RootIndex() const { return model.index(0, 0); }
    QString NameAt(const QModelIndex& index) const { return index.data().toString(); }
    void CheckEveryChange()
    {
        tester.emplace(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    std::shared_ptr<DirectoryNode> node = std::make_shared<DirectoryNode>("/data", nullptr);
    DirectoryNode* a = nullptr;
    DirectoryNode* b = nullptr;
    Ptr root = std::make_shared<DirectoryNodeViewModel>(node);
    DirectoryTreeModel model;
    std::optional<QAbstractItemModelTester> tester;
};

TEST_F(DirectoryTreeModelTest, ChildrenAppearOnlyWhenFetched)
{
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(NameAt(RootIndex()), QStringLiteral("/data"));
    EXPECT_TRUE(model.hasChildren(RootIndex()));
    EXPECT_EQ(model.rowCount(RootIndex()), 0);
    EXPECT_FALSE(root->HasChildrenList()); // no wrapper made before a view asks

    // A list made by a search stays out of the model, also when a refresh changes it.
    root->Children();
    node->GetOrAddSubdirectory("c");
    root->RefreshTreeBranch();
    EXPECT_EQ(model.rowCount(RootIndex()), 0);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    ASSERT_TRUE(model.canFetchMore(RootIndex()));
    model.fetchMore(RootIndex());
    EXPECT_FALSE(model.canFetchMore(RootIndex()));
    ASSERT_EQ(inserted.size(), 1);
    ASSERT_EQ(model.rowCount(RootIndex()), 3);
    EXPECT_EQ(NameAt(model.index(0, 0, RootIndex())), QStringLiteral("a"));
    EXPECT_EQ(model.parent(model.index(2, 0, RootIndex())), RootIndex());

    // A leaf tells it has no children without making any wrapper.
    const QModelIndex bIndex = model.index(1, 0, RootIndex());
    EXPECT_FALSE(model.hasChildren(bIndex));
    EXPECT_FALSE(model.canFetchMore(bIndex));
    EXPECT_FALSE(DirectoryTreeModel::WrapperAt(bIndex)->HasChildrenList());
}

TEST_F(DirectoryTreeModelTest, RefreshesBecomeRowInsertsAndRemovesWithoutReset)
{
    model.fetchMore(RootIndex());
    const QModelIndex aIndex = model.index(0, 0, RootIndex());
    model.fetchMore(aIndex);
    CheckEveryChange();
    const QPersistentModelIndex a2(model.index(1, 0, aIndex));
    const QPersistentModelIndex bIndex(model.index(1, 0, RootIndex()));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // The scan finds more; the user deletes a1.
    node->GetOrAddSubdirectory("c");
    a->GetOrAddSubdirectory("a3");
    a->RemoveSubdirectory(a->FindSubdirectory("a1"));
    root->RefreshTreeBranch();

    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(inserted.size(), 2);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][0].value<QModelIndex>(), QModelIndex(aIndex));
    EXPECT_EQ(model.rowCount(RootIndex()), 3);
    ASSERT_EQ(model.rowCount(aIndex), 2);
    // Persistent indexes follow their wrappers.
    ASSERT_TRUE(a2.isValid());
    EXPECT_EQ(a2.row(), 0);
    EXPECT_EQ(NameAt(a2), QStringLiteral("a2"));
    EXPECT_EQ(NameAt(bIndex), QStringLiteral("b"));
    EXPECT_EQ(NameAt(model.index(1, 0, aIndex)), QStringLiteral("a3"));
}

TEST_F(DirectoryTreeModelTest, SizeChangesAnnounceTheRowAndItsExpander)
{
    model.fetchMore(RootIndex());
    const QModelIndex bIndex = model.index(1, 0, RootIndex());
    CheckEveryChange();
    root->RefreshTreeBranch();
    EXPECT_EQ(bIndex.data(DirectoryTreeModel::SizeTextRole).toString(),
              DirectoryTreeModel::WrapperAt(bIndex)->TotalBytesFormatted());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    b->GetOrAddSubdirectory("deeper");
    AddFile(b, "g", 4096);
    root->RefreshTreeBranch();

    ASSERT_GE(changed.size(), 1);
    EXPECT_TRUE(std::any_of(changed.begin(), changed.end(), [&](const QList<QVariant>& args) {
        return args[0].value<QModelIndex>() == bIndex;
    }));
    EXPECT_TRUE(model.hasChildren(bIndex)); // b gained a subdirectory: it can be expanded now
}

// The expander of a shown, collapsed directory follows its subdirectories as a scan finds them,
// also when its size does not move (its new subdirectories are empty so far): the view paints
// what a view laid out afresh over the same model paints.
TEST_F(DirectoryTreeModelTest, ExpandersFollowSubdirectoriesWhateverTheSizes)
{
    QTreeView view;
    view.setModel(&model);
    view.setHeaderHidden(true);
    view.resize(300, 200);
    view.show();
    model.fetchMore(RootIndex());
    root->RefreshTreeBranch();
    QCoreApplication::processEvents();
    const QModelIndex bIndex = model.index(1, 0, RootIndex());
    ASSERT_FALSE(model.hasChildren(bIndex));

    // The expander's place in a row: the indentation left of the item.
    const auto expander = [](QTreeView& v, const QModelIndex& index) {
        const QRect item = v.visualRect(index);
        return v.viewport()->grab().toImage().copy(
            QRect(item.left() - v.indentation(), item.top(), v.indentation(), item.height()));
    };
    const auto afresh = [&](const QModelIndex& index) {
        QTreeView fresh;
        fresh.setModel(&model);
        fresh.setHeaderHidden(true);
        fresh.resize(view.size());
        fresh.setExpanded(RootIndex(), view.isExpanded(RootIndex()));
        fresh.show();
        QCoreApplication::processEvents();
        return expander(fresh, index);
    };
    view.expand(RootIndex());
    QCoreApplication::processEvents();
    const QImage leaf = expander(view, bIndex);

    const QPersistentModelIndex shownB(bIndex);
    b->GetOrAddSubdirectory("empty");
    root->RefreshTreeBranch();
    QCoreApplication::processEvents();
    ASSERT_TRUE(model.hasChildren(shownB));
    EXPECT_NE(afresh(shownB), leaf); // an expander is drawn
    EXPECT_EQ(expander(view, shownB), afresh(shownB));

    // The root too, before any of its rows were fetched.
    auto lone = std::make_shared<DirectoryNode>("/lone", nullptr);
    AddFile(lone.get(), "f", 10);
    model.SetRoots({std::make_shared<DirectoryNodeViewModel>(lone)});
    model.Roots().front()->RefreshTreeBranch();
    QCoreApplication::processEvents();
    lone->GetOrAddSubdirectory("sub");
    model.Roots().front()->RefreshTreeBranch();
    QCoreApplication::processEvents();
    EXPECT_EQ(expander(view, RootIndex()), afresh(RootIndex()));
}

// What a widget has been asked to paint.
class PaintedRegion final : public QObject
{
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    QRegion Region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A view repaints only the item of a changed row: an expander that comes with a first
// subdirectory is repainted too, not left out until something else repaints the row.
TEST_F(DirectoryTreeModelTest, AnExpanderThatComesIsPainted)
{
    QTreeView view;
    view.setModel(&model);
    view.setHeaderHidden(true);
    view.resize(300, 200);
    model.FollowExpansion(&view);
    view.show();
    model.fetchMore(RootIndex());
    root->RefreshTreeBranch();
    view.expand(RootIndex());
    QCoreApplication::processEvents();
    const QModelIndex bIndex = model.index(1, 0, RootIndex());
    ASSERT_FALSE(model.hasChildren(bIndex));
    PaintedRegion painted(view.viewport());

    b->GetOrAddSubdirectory("empty");
    root->RefreshTreeBranch();

    const QRect item = view.visualRect(bIndex);
    ASSERT_TRUE(QTest::qWaitFor([&] { return painted.Region.contains(item.center()); }, 10000));
    EXPECT_TRUE(
        painted.Region.contains(QPoint(item.left() - view.indentation() / 2, item.center().y())));
}

TEST_F(DirectoryTreeModelTest, IndexOfFetchesTheWayDownAndRejectsOutsiders)
{
    // A search made the wrappers down to a2; the model has fetched nothing yet.
    const Ptr aWrapper = root->Children()[0];
    const Ptr a2Wrapper = aWrapper->Children()[1];
    EXPECT_FALSE(model.IndexOf(a2Wrapper.get(), false).isValid());

    const QModelIndex a2Index = model.IndexOf(a2Wrapper.get());
    ASSERT_TRUE(a2Index.isValid());
    EXPECT_EQ(DirectoryTreeModel::WrapperAt(a2Index), a2Wrapper.get());
    EXPECT_EQ(model.rowCount(RootIndex()), 2);

    // A dropped wrapper and a wrapper of older roots are no rows of the model.
    a->RemoveSubdirectory(a->FindSubdirectory("a2"));
    root->RefreshTreeBranch();
    EXPECT_FALSE(model.IndexOf(a2Wrapper.get()).isValid());
    model.SetRoots({std::make_shared<DirectoryNodeViewModel>(node)});
    EXPECT_FALSE(model.IndexOf(aWrapper.get()).isValid());
    EXPECT_FALSE(model.IndexOf(root.get()).isValid());
}

TEST_F(DirectoryTreeModelTest, ExpansionFollowsTheWrappersBothWays)
{
    QTreeView view;
    view.setModel(&model);
    model.FollowExpansion(&view);
    view.show();

    // Wrapper to view, top down as a search expands the way to a directory.
    root->SetIsExpanded(true);
    EXPECT_TRUE(view.isExpanded(RootIndex()));
    const Ptr aWrapper = root->Children()[0];
    aWrapper->SetIsExpanded(true);
    EXPECT_TRUE(view.isExpanded(model.IndexOf(aWrapper.get())));
    QCoreApplication::processEvents(); // the view lays out and fetches what it shows
    EXPECT_EQ(model.rowCount(model.IndexOf(aWrapper.get())), 2);

    // View to wrapper.
    view.collapse(model.IndexOf(aWrapper.get()));
    EXPECT_FALSE(aWrapper->IsExpanded());
    view.expand(model.index(1, 0, RootIndex()));
    EXPECT_TRUE(root->Children()[1]->IsExpanded());

    // Roots that come already expanded are shown expanded.
    auto next = std::make_shared<DirectoryNodeViewModel>(node);
    next->SetIsExpanded(true);
    model.SetRoots({next});
    EXPECT_TRUE(view.isExpanded(RootIndex()));
}

} // namespace
} // namespace harkel::ui
