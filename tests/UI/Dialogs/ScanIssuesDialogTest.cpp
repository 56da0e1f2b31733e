/*
 * Checks the scan issues dialog: its list, its two ways of copying and the ways it closes. The
 * tests make numbered issues, wrap them in a view model and compare the list rows and the
 * clipboard with what that model or the numbering gives. The system clipboard is shared by the
 * tests, so one that could be misled by an older text sets its own first.
 */
#include "UI/Dialogs/ScanIssuesDialog.h"

#include "UI/Dialogs/DialogTestSupport.h"

#include <QClipboard>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <functional>

namespace harkel::ui {
namespace {

using test::Part;

// Makes /data/dir0, /data/dir1 and so on, with both kinds by turns: even numbers are denied
// permissions, odd ones I/O errors. A count of 0 gives an empty list.
std::vector<core::ScanIssue> Issues(int count)
{
    std::vector<core::ScanIssue> issues;
    for (int i = 0; i < count; ++i) {
        issues.push_back(
            {"/data/dir" + std::to_string(i),
             i % 2 ? core::ScanIssueKind::IoError : core::ScanIssueKind::PermissionDenied});
    }
    return issues;
}

// Copy all copies exactly the view model's text, also for no issues (an empty text).
TEST(ScanIssuesDialogTest, ListsTheIssuesInOrderAndCopiesThemAll)
{
    // No rows, a few that fit, and enough to need scrolling.
    for (const int count : {0, 2, 300}) {
        const ScanIssuesViewModel issues(Issues(count));
        ScanIssuesDialog dialog;
        dialog.Configure(issues, nullptr);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Scan issues"));
        EXPECT_EQ(dialog.size(), QSize(560, 420));
        EXPECT_EQ(Part<QLabel>(dialog, "HeaderText")->text(), issues.HeaderText()) << count;
        auto* rows = Part<QListView>(dialog, "RowsItems");
        ASSERT_EQ(rows->model()->rowCount(), count);
        // The first three rows are enough to show order and texts; the bound by count keeps the
        // loop inside the shorter lists.
        for (int i = 0; i < std::min(count, 3); ++i) {
            const QModelIndex index = rows->model()->index(i, 0);
            EXPECT_EQ(index.data().toString(), issues.Rows()[i].Path());
            EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(),
                      issues.Rows()[i].Path() + QStringLiteral(", ") +
                          issues.Rows()[i].KindLabel());
        }
        // Many rows scroll inside the window; the header and the buttons keep their place.
        QApplication::processEvents();
        // A scroll bar's maximum above 0 means that the rows do not all fit, which is expected for
        // 300 rows alone.
        EXPECT_EQ(rows->verticalScrollBar()->maximum() > 0, count == 300) << count;
        auto* close = Part<QPushButton>(dialog, "CloseButton");
        EXPECT_LE(close->geometry().bottom(), dialog.height() - 20);
        EXPECT_EQ(Part<QLabel>(dialog, "HeaderText")->y(), 20);
        EXPECT_EQ(dialog.focusWidget(), close);
        EXPECT_EQ(dialog.DefaultButton(), close);
        EXPECT_EQ(dialog.CancelButton(), close);

        // With no issues the copied text is empty. Starting from another text shows that the
        // button wrote it, where a button that did nothing would leave 'before'.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        Part<QPushButton>(dialog, "CopyAllButton")->click();
        QApplication::processEvents();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), issues.BuildCopyText()) << count;
        // Configured with null, the dialog must have made a clipboard service of its own by now.
        EXPECT_NE(dialog.Clipboard(), nullptr);
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST(ScanIssuesDialogTest, CloseEnterEscapeAndTheWindowManagerCloseIt)
{
    test::ExpectEachCloses(
        [] {
            auto dialog = std::make_unique<ScanIssuesDialog>();
            dialog->Configure(ScanIssuesViewModel(Issues(2)), nullptr);
            return dialog;
        },
        test::ClosingActions("CloseButton", {{"Enter in the list", [](QDialog& d) {
                                                  // With the focus in the list the key goes there
                                                  // first, and it must still close the dialog.
                                                  Part<QListView>(d, "RowsItems")->setFocus();
                                                  test::PressKey(d, Qt::Key_Return);
                                              }}}));
}

// Selected rows copy their paths, one a line, in list order.
TEST(ScanIssuesDialogTest, CtrlCCopiesTheSelectedPaths)
{
    ScanIssuesDialog dialog;
    dialog.Configure(ScanIssuesViewModel(Issues(4)), nullptr);
    dialog.show();
    // Qt runs a window's shortcuts while that window is active, so the test waits for this before
    // it presses Ctrl+C.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* rows = Part<QListView>(dialog, "RowsItems");
    rows->setFocus();
    // Row 3 is selected before row 1, but the expected text has dir1 first, so a copy in the order
    // of selection would fail. Select adds to the selection without clearing it.
    rows->selectionModel()->select(rows->model()->index(3, 0), QItemSelectionModel::Select);
    rows->selectionModel()->select(rows->model()->index(1, 0), QItemSelectionModel::Select);
    QTest::keyClick(rows, Qt::Key_C, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/data/dir1\n/data/dir3"));
}

} // namespace
} // namespace harkel::ui
