/*
 * Checks the disk picker: how it opens, how it shows long mount paths, and which disk each way of
 * closing it answers. The tests share one fixed list of three disks and refer to its rows by
 * index, so its order and its free-space figures matter to them. Mouse actions go to the list's
 * viewport at points taken from the row rectangles, and keys go to whatever has the focus. An
 * empty result stands for a dialog that ended without a choice.
 */
#include "UI/Dialogs/PickDiskDialog.h"

#include "UI/Dialogs/DialogTestSupport.h"

#include <QHelpEvent>
#include <QListView>
#include <QPushButton>
#include <QToolTip>
#include <functional>

namespace harkel::ui {
namespace {

using test::Part;

// visualRect is in viewport coordinates, the same ones the mouse and tooltip events sent to the
// viewport use, so the point needs no mapping.
QPoint RowCentre(QListView& list, int row)
{
    return list.visualRect(list.model()->index(row, 0)).center();
}

// As a user double-clicks: a click, then the double click (QTest sends a widget the second
// event alone).
void DoubleClick(QListView& list, QPoint point)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, point);
}

const std::vector<core::MountInfo>& Disks()
{
    // Rows 0 and 2 have free-space figures and row 1 has none, which the row height checks rely
    // on. The path of row 1 holds a non-ASCII letter as UTF-8 bytes, so it also tests the
    // conversion to QString.
    static const std::vector<core::MountInfo> disks{
        test::SampleMount("/", false, std::int64_t(100) << 30),
        test::SampleMount("/mnt/caf\xc3\xa9"),
        test::SampleMount("/media/backup", false, std::int64_t(10) << 30),
    };
    return disks;
}

TEST(PickDiskDialogTest, OpensOnTheFirstDiskWithTheFocusOnTheList)
{
    PickDiskDialog dialog;
    dialog.Configure(Disks());
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open disk"));
    EXPECT_EQ(dialog.size(), QSize(520, 380));
    EXPECT_NE(dialog.findChild<QLabel*>(), nullptr);
    EXPECT_EQ(dialog.findChild<QLabel*>()->text(),
              QStringLiteral("Pick a disk to scan from its root:"));
    auto* list = Part<QListView>(dialog, "DiskList");
    EXPECT_EQ(dialog.focusWidget(), list);
    ASSERT_EQ(list->model()->rowCount(), 3);
    // Compares the whole selection, so a second selected row would fail as well as a wrong one.
    EXPECT_EQ(list->selectionModel()->selectedIndexes(),
              QModelIndexList{list->model()->index(0, 0)});
    EXPECT_EQ(dialog.DefaultButton(), Part<QPushButton>(dialog, "OpenButton"));
    EXPECT_EQ(dialog.CancelButton(), Part<QPushButton>(dialog, "CancelButton"));

    // Rows in the order given; a screen reader reads the path and the facts of each.
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), QStringLiteral("/mnt/caf\u00e9"));
    EXPECT_EQ(list->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("/mnt/caf\u00e9 ") + dialog.Rows()[1].MetaLabel());
    // The used-space bar takes room only on a disk with free-space figures.
    const auto height = [&](int row) {
        return list->visualRect(list->model()->index(row, 0)).height();
    };
    EXPECT_GT(height(0), height(1));
    EXPECT_EQ(height(0), height(2));
}

// A mount path too long for its row is shortened in the middle; a tooltip shows it whole. A
// path shown whole has no tooltip.
TEST(PickDiskDialogTest, AShortenedPathShowsWholeInATooltip)
{
    // 11 + 120 + 25 = 156 characters, too many for a row of a dialog 520 wide.
    const std::string deep = "/media/ana/" + std::string(120, 'x') + "/Backup of the old laptop";
    PickDiskDialog dialog;
    dialog.Configure({test::SampleMount("/", false, std::int64_t(100) << 30),
                      test::SampleMount(deep, false, std::int64_t(10) << 30)});
    dialog.show();
    auto* list = Part<QListView>(dialog, "DiskList");
    const auto tooltipAt = [&](int row) {
        // A tooltip left from an earlier call would still count as visible and be taken for this
        // row's. Row 0 is asked right after row 1 and must give none, so the old one has to be
        // gone first.
        QToolTip::hideText(); // hides after a delay
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QPoint point = RowCentre(*list, row);
        // Sent straight to the viewport, so the test needs neither a real pointer nor the hover
        // delay.
        QHelpEvent help(QEvent::ToolTip, point, list->viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(list->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tooltipAt(1), QString::fromStdString(deep));
    EXPECT_EQ(tooltipAt(0), QString());
    QToolTip::hideText();
}

TEST(PickDiskDialogTest, OpenEnterAndDoubleClickAnswerTheSelectedDisk)
{
    // A double click below the rows has no disk under it, yet it still finishes the dialog with
    // the selected one, row 0. An empty picked value means that the dialog closed without a
    // choice.
    const struct
    {
        const char* what;
        std::function<void(PickDiskDialog&, QListView&)> act;
        std::optional<std::string> picked;
    } cases[] = {
        {"Open at once", [](auto& d, auto&) { Part<QPushButton>(d, "OpenButton")->click(); }, "/"},
        {"Enter at once", [](auto& d, auto&) { test::PressKey(d, Qt::Key_Return); }, "/"},
        {"Down, Enter",
         [](auto& d, auto&) {
             // The list has the focus from the start, so Down moves the selection from row 0 to
             // row 1 and Enter then answers that row.
             test::PressKey(d, Qt::Key_Down);
             test::PressKey(d, Qt::Key_Enter);
         },
         "/mnt/caf\xc3\xa9"},
        {"double click on the last row",
         [](auto&, QListView& l) { DoubleClick(l, RowCentre(l, 2)); }, "/media/backup"},
        {"double click below the rows",
         [](auto&, QListView& l) { DoubleClick(l, QPoint(10, l.viewport()->height() - 5)); }, "/"},
        {"Enter on the focused Cancel button",
         [](auto& d, auto&) {
             // Enter must follow the focused button here, although Open is the dialog's default
             // button.
             Part<QPushButton>(d, "CancelButton")->setFocus();
             test::PressKey(d, Qt::Key_Return);
         },
         std::nullopt},
        {"Cancel", [](auto& d, auto&) { Part<QPushButton>(d, "CancelButton")->click(); },
         std::nullopt},
        {"Escape", [](auto& d, auto&) { test::PressKey(d, Qt::Key_Escape); }, std::nullopt},
        {"the window manager", [](auto& d, auto&) { test::CloseByWindowManager(d); }, std::nullopt},
    };
    for (const auto& c : cases) {
        PickDiskDialog dialog;
        dialog.Configure(Disks());
        dialog.show();
        // The actions compute click points from row rectangles, so the window has to be on screen
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        test::FinishRecorder finished(dialog);

        c.act(dialog, *Part<QListView>(dialog, "DiskList"));
        EXPECT_TRUE(finished.Code) << c.what;
        EXPECT_EQ(dialog.Result(), c.picked) << c.what;
    }
}

// Never shown by the program (it reports "No disks found" instead), but should it be: nothing
// commits, and only Cancel or Escape close it.
TEST(PickDiskDialogTest, WithoutDisksOnlyCancelCloses)
{
    PickDiskDialog dialog;
    dialog.Configure({});
    dialog.show();
    test::FinishRecorder finished(dialog);
    auto* list = Part<QListView>(dialog, "DiskList");

    // Three ways that answer a disk when there are rows: the Open button, Enter and a double
    // click. With no row selected each must leave the dialog open.
    Part<QPushButton>(dialog, "OpenButton")->click();
    test::PressKey(dialog, Qt::Key_Return);
    DoubleClick(*list, QPoint(10, 10));
    EXPECT_FALSE(finished.Code);
    EXPECT_TRUE(dialog.isVisible());

    // The recorder was still empty just before, so the finish seen next can only come from this
    // Escape.
    test::PressKey(dialog, Qt::Key_Escape);
    EXPECT_TRUE(finished.Code);
    EXPECT_EQ(dialog.Result(), std::nullopt);
}

} // namespace
} // namespace harkel::ui
