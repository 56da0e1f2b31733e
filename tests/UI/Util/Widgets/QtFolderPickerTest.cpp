#include "UI/Util/Widgets/QtFolderPicker.h"

#include "Support/TempDir.h"

#include <QFileDialog>
#include <QTest>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

struct PickRun
{
    bool done = false;
    std::optional<std::string> picked;
};

// Picks through a picker that is dropped at once, as a caller making one per request may.
QCoro::Task<> Pick(QWidget* owner, PickRun* run)
{
    auto picker = std::make_unique<QtFolderPicker>(owner);
    QCoro::Task<std::optional<std::string>> pick = picker->PickAsync();
    picker.reset();
    run->picked = co_await pick;
    run->done = true;
}

QFileDialog* OpenDialog(QWidget& owner)
{
    auto* dialog = owner.findChild<QFileDialog*>();
    if (dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select a folder to scan"));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog->isVisible());
    }
    return dialog;
}

TEST(QtFolderPickerTest, AnswersTheChosenFolderAsBytes)
{
    test::TempDir dir;
    const auto folder = dir.MakeDir("caf\xc3\xa9 folder");
    QWidget owner;
    PickRun run;
    QCoro::Task<> task = Pick(&owner, &run);
    QFileDialog* dialog = OpenDialog(owner);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(run.done);

    dialog->setDirectory(QString::fromStdString(dir.PathString()));
    dialog->selectFile(QString::fromStdString(folder.string()));
    static_cast<QDialog*>(dialog)->accept(); // the file dialog's own checks run
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.done; }, 5000));
    EXPECT_EQ(run.picked, folder.string());
    QTest::qWait(0); // the dialog is deleted later
}

TEST(QtFolderPickerTest, CancelledIsAbsent)
{
    QWidget owner;
    PickRun run;
    QCoro::Task<> task = Pick(&owner, &run);
    QFileDialog* dialog = OpenDialog(owner);
    ASSERT_TRUE(dialog);
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.done; }, 5000));
    EXPECT_FALSE(run.picked);
}

// The picker's window closing (and destroying the dialog with it) must not leave the pick
// waiting forever.
TEST(QtFolderPickerTest, ADestroyedDialogEndsThePickWithoutAFolder)
{
    auto owner = std::make_unique<QWidget>();
    PickRun run;
    QCoro::Task<> task = Pick(owner.get(), &run);
    ASSERT_TRUE(OpenDialog(*owner));
    owner.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.done; }, 5000));
    EXPECT_FALSE(run.picked);
}

} // namespace
} // namespace harkel::ui
