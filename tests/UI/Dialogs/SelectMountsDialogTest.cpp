/*
 * Checks the dialog that asks which mounted filesystems a scan should include. Its result lists
 * the mounts left unchecked, so an empty list means that all are included, while no result at all
 * means that the scan was abandoned. The tests find check boxes by their full path, act on them or
 * on the buttons, and compare the boxes, the rows behind them and the result. They also cover the
 * starting state, the shortening of long paths and the link between a mount and another inside it.
 */
#include "UI/Dialogs/SelectMountsDialog.h"

#include "Support/Qt/PendingEvents.h"
#include "UI/Dialogs/DialogTestSupport.h"
#include "UI/ViewModels/MountSelectionRowViewModel.h"

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <functional>

namespace harkel::ui {
namespace {

using test::Part;

// The check box of a mount, found as a user finds it: by the path it shows.
QCheckBox* Check(const QDialog& dialog, const QString& path)
{
    // Compares with the whole path. This also finds a box that shows its path shortened, because
    // its text() keeps the full one.
    for (QCheckBox* check : dialog.findChildren<QCheckBox*>()) {
        if (check->text() == path)
            return check;
    }
    // Records the failure without ending the test, so the caller gets a null pointer back.
    ADD_FAILURE() << "no check box " << path.toStdString();
    return nullptr;
}

TEST(SelectMountsDialogTest, CountsTheMountsAndLeavesNetworkMountsUnchecked)
{
    const struct
    {
        std::vector<core::MountInfo> mounts;
        const char* header;
    } cases[] = {
        {{test::SampleMount("/data/usb")},
         "The folder you selected contains 1 mounted filesystem(s). Choose which to include in "
         "the scan:"},
        {{test::SampleMount("/data/usb"), test::SampleMount("/data/nas", true),
          test::SampleMount("/data/nfs", true)},
         "The folder you selected contains 3 mounted filesystem(s). Choose which to include in "
         "the scan:"},
    };
    for (const auto& c : cases) {
        SelectMountsDialog dialog;
        dialog.Configure(c.mounts);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mounted filesystems"));
        EXPECT_EQ(dialog.size(), QSize(520, 380));
        EXPECT_EQ(Part<QLabel>(dialog, "HeaderText")->text(), QString::fromUtf8(c.header));
        // The focus and the default button differ on purpose: Enter at once goes to the focused
        // Cancel, while Enter from a check box goes to Start.
        EXPECT_EQ(dialog.focusWidget(), Part<QPushButton>(dialog, "CancelButton"));
        EXPECT_EQ(dialog.DefaultButton(), Part<QPushButton>(dialog, "StartButton"));
        EXPECT_EQ(dialog.CancelButton(), Part<QPushButton>(dialog, "CancelButton"));
        for (const core::MountInfo& mount : c.mounts) {
            QCheckBox* check = Check(dialog, QString::fromStdString(mount.Path));
            // A fatal check, because the lines below use the pointer.
            ASSERT_NE(check, nullptr);
            // Local mounts start checked and network mounts unchecked; in the second case that is
            // one box checked out of three.
            EXPECT_EQ(check->isChecked(), !mount.IsNetworkMount) << mount.Path;
            EXPECT_TRUE(check->isVisible());
        }
    }
}

TEST(SelectMountsDialogTest, StartScanAnswersTheUncheckedMountsAndCancelNothing)
{
    // One network mount between two local ones, so the expected lists show that the answer keeps
    // the order of the mounts: after one more untick it is nas, then disk.
    const std::vector<core::MountInfo> mounts{test::SampleMount("/data/usb"),
                                              test::SampleMount("/data/nas", true),
                                              test::SampleMount("/data/disk")};
    // Makes an action that clicks the named button. The name is captured by value, since the
    // action runs after this call has returned.
    const auto click = [](const char* name) {
        return [name](SelectMountsDialog& d) { Part<QPushButton>(d, name)->click(); };
    };
    using Paths = std::vector<std::string>;
    const struct
    {
        const char* what;
        std::function<void(SelectMountsDialog&)> act;
        // Empty for an abandoned scan. This differs from Paths{}, which starts the scan with
        // nothing left out.
        std::optional<Paths> unchecked;
    } cases[] = {
        {"start as opened", click("StartButton"), Paths{"/data/nas"}},
        {"select none, start",
         [&](auto& d) {
             // Unchecks the two local mounts as well, so all three paths come back as unchecked.
             click("SelectNoneButton")(d);
             click("StartButton")(d);
         },
         Paths{"/data/usb", "/data/nas", "/data/disk"}},
        {"select all, start",
         [&](auto& d) {
             click("SelectAllButton")(d);
             click("StartButton")(d);
         },
         Paths{}},
        {"untick one by clicking it, Enter",
         [](auto& d) {
             QCheckBox* check = Check(d, QStringLiteral("/data/disk"));
             // Clicks near the left edge, on the box itself. The centre, where QTest clicks by
             // default, can lie beyond the box and its text in a wide check box, and a click there
             // would not toggle it.
             QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
             test::PressKey(d, Qt::Key_Return); // the focus is on the check box now
         },
         Paths{"/data/nas", "/data/disk"}},
        // The focus starts on Cancel: an Enter at once abandons the scan.
        {"Enter at once", [](auto& d) { test::PressKey(d, Qt::Key_Return); }, std::nullopt},
        {"Cancel", click("CancelButton"), std::nullopt},
        {"Escape", [](auto& d) { test::PressKey(d, Qt::Key_Escape); }, std::nullopt},
        {"the window manager", [](auto& d) { test::CloseByWindowManager(d); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SelectMountsDialog dialog;
        dialog.Configure(mounts);
        dialog.show();
        // The mouse click in one of the cases needs a window that is on screen and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        test::FinishRecorder finished(dialog);

        c.act(dialog);
        EXPECT_TRUE(finished.Code) << c.what;
        EXPECT_FALSE(dialog.isVisible()) << c.what;
        EXPECT_EQ(dialog.Result(), c.unchecked) << c.what;
    }
}

// A mount path too long for the dialog is shortened in the middle, so its end still shows and
// the facts keep their column; the whole path is the tooltip and the accessible description,
// and the shortened text, as shown, the accessible name. A path shown whole has neither.
TEST(SelectMountsDialogTest, ALongPathIsShortenedInTheMiddleBesideItsFacts)
{
    // 156 characters, with a recognisable beginning and end around the run of x, so the checks can
    // tell which part was left out.
    const QString deep = QStringLiteral("/media/ana/") + QString(120, QLatin1Char('x')) +
                         "/Backup of the old laptop";
    SelectMountsDialog dialog;
    dialog.Configure({test::SampleMount("/data/usb"), test::SampleMount(deep.toStdString())});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // How much of the path fits depends on the final width of the row, so the layout has to settle
    // first.
    test::SettleEvents();
    const QWidget* viewport = dialog.findChild<QScrollArea*>()->viewport();
    const auto inView = [&](const QWidget* widget) {
        // Maps the widget into the viewport's coordinates and asks for its whole rectangle, so a
        // widget that is partly scrolled off or cut at the right edge does not count as in view.
        const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        return viewport->rect().contains(shown);
    };
    const auto accessible = [](QWidget* widget, QAccessible::Text text) {
        return QAccessible::queryAccessibleInterface(widget)->text(text);
    };

    QCheckBox* shortened = Check(dialog, deep);
    ASSERT_NE(shortened, nullptr);
    EXPECT_TRUE(inView(shortened));
    // The accessible name follows the text as shown, which makes it the way to see the shortening
    // here.
    const QString shown = accessible(shortened, QAccessible::Name);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/media/ana/xx"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/Backup of the old laptop"))) << shown.toStdString();
    // U+2026 is the ellipsis that stands for the part left out.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(accessible(shortened, QAccessible::Description), deep);
    EXPECT_EQ(shortened->toolTip(), deep);

    QCheckBox* whole = Check(dialog, QStringLiteral("/data/usb"));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(accessible(whole, QAccessible::Name), QStringLiteral("/data/usb"));
    EXPECT_EQ(accessible(whole, QAccessible::Description), QString());
    EXPECT_EQ(whole->toolTip(), QString());

    // The facts of both rows show whole.
    int facts = 0;
    // The two sample mounts differ only in their path, so the facts of row 0 match the labels of
    // both rows. The count then shows that neither label is missing.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == dialog.Rows()[0]->MetaLabel()) {
            EXPECT_TRUE(inView(label));
            ++facts;
        }
    }
    EXPECT_EQ(facts, 2);
}

// The check boxes and the rows move together: Select all / none reach the boxes, a click
// reaches the row.
TEST(SelectMountsDialogTest, CheckBoxesAndRowsStayInStep)
{
    SelectMountsDialog dialog;
    dialog.Configure({test::SampleMount("/data/usb"), test::SampleMount("/data/nas", true)});
    dialog.show();
    QCheckBox* usb = Check(dialog, QStringLiteral("/data/usb"));
    QCheckBox* nas = Check(dialog, QStringLiteral("/data/nas"));
    // Reads the row's own state, not the check box, so the two sides can be compared.
    const auto rowChecked = [&](int i) { return dialog.Rows()[std::size_t(i)]->IsChecked(); };

    // The local mount was checked from the start, so the network mount is the one that shows the
    // effect of Select all.
    Part<QPushButton>(dialog, "SelectAllButton")->click();
    EXPECT_TRUE(nas->isChecked());
    Part<QPushButton>(dialog, "SelectNoneButton")->click();
    EXPECT_FALSE(usb->isChecked());
    EXPECT_FALSE(nas->isChecked());
    // Both are unchecked by now, so this click must check row 0 and leave row 1 alone.
    QTest::mouseClick(usb, Qt::LeftButton, {}, QPoint(4, usb->height() / 2));
    EXPECT_TRUE(rowChecked(0));
    EXPECT_FALSE(rowChecked(1));
    EXPECT_TRUE(dialog.isVisible());
}

// A mount inside a network mount is reached only through it: it starts unchecked with it, and
// checking it checks the network mount too.
TEST(SelectMountsDialogTest, AMountInsideAnotherFollowsIt)
{
    SelectMountsDialog dialog;
    // The second mount is not a network mount itself and would start checked on its own; its path
    // below /data/nas is what makes it start unchecked.
    dialog.Configure({test::SampleMount("/data/nas", true), test::SampleMount("/data/nas/usb")});
    dialog.show();
    QCheckBox* nas = Check(dialog, QStringLiteral("/data/nas"));
    QCheckBox* usb = Check(dialog, QStringLiteral("/data/nas/usb"));
    EXPECT_FALSE(usb->isChecked());
    // Checking the inner mount must check the outer one, without which it could not be reached.
    QTest::mouseClick(usb, Qt::LeftButton, {}, QPoint(4, usb->height() / 2));
    EXPECT_TRUE(nas->isChecked());
    // The other direction: unchecking the outer mount takes the inner one with it.
    QTest::mouseClick(nas, Qt::LeftButton, {}, QPoint(4, nas->height() / 2));
    EXPECT_FALSE(usb->isChecked());
}

} // namespace
} // namespace harkel::ui
