/*
 * Checks the error dialog's texts, the ways to close it and its layout. One test shows a new
 * dialog for each closing action and records whether it finished; the other shows one dialog with
 * a short message and one with a long message and compares their sizes.
 */
#include "UI/Dialogs/ErrorDialog.h"

#include "UI/Dialogs/DialogTestSupport.h"

#include <QPushButton>
#include <functional>

namespace harkel::ui {
namespace {

using test::Part;

TEST(ErrorDialogTest, ShowsTitleAndMessageAndClosesByOkEnterOrEscape)
{
    const struct
    {
        const char* what;
        std::function<void(ErrorDialog&)> act;
    } cases[] = {
        {"OK", [](auto& d) { Part<QPushButton>(d, "OkButton")->click(); }},
        {"Enter", [](auto& d) { test::PressKey(d, Qt::Key_Return); }},
        {"Escape", [](auto& d) { test::PressKey(d, Qt::Key_Escape); }},
        {"the window manager", [](auto& d) { test::CloseByWindowManager(d); }},
    };
    for (const auto& c : cases) {
        ErrorDialog dialog;
        dialog.Configure(QStringLiteral("Couldn't delete"), QStringLiteral("Permission denied"));
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Couldn't delete"));
        EXPECT_EQ(Part<QLabel>(dialog, "MessageText")->text(), QStringLiteral("Permission denied"));
        auto* ok = Part<QPushButton>(dialog, "OkButton");
        // One button is focused, default and cancel button at once, so Enter and Escape both lead
        // to OK.
        EXPECT_EQ(dialog.focusWidget(), ok);
        EXPECT_EQ(dialog.DefaultButton(), ok);
        EXPECT_EQ(dialog.CancelButton(), ok);
        test::FinishRecorder finished(dialog);

        c.act(dialog);
        EXPECT_TRUE(finished.Code) << c.what;
        EXPECT_FALSE(dialog.isVisible()) << c.what;
    }
}

// A long message, with a path far wider than the dialog in it, wraps: the dialog keeps its
// width and grows in height, and no line is wider than the text's room.
TEST(ErrorDialogTest, ALongMessageGrowsTheDialogInHeightOnly)
{
    ErrorDialog short_;
    short_.Configure(QStringLiteral("Fake scan"), QStringLiteral("Bad plan."));
    short_.show();

    // 305 characters without a space, so breaking lines at spaces alone could not fit the path
    // into the dialog.
    const QString path = QStringLiteral("/srv/") + QString(300, QLatin1Char('x'));
    ErrorDialog long_;
    long_.Configure(QStringLiteral("Couldn't open file"),
                    QStringLiteral("Couldn't open '") + path + QStringLiteral("': ") +
                        QStringLiteral("the desktop has no application for it. ").repeated(5));
    long_.show();
    // Lets pending layout work run before any size is read.
    QApplication::processEvents();

    EXPECT_EQ(short_.width(), 440);
    EXPECT_EQ(long_.width(), 440);
    EXPECT_GT(long_.height(), short_.height() + 4 * long_.fontMetrics().height());
    auto* message = Part<QLabel>(long_, "MessageText");
    // right() is the label's last pixel column, so in a window 440 wide it may be 420 at most.
    EXPECT_LE(message->geometry().right(), long_.width() - 20);
    // heightForWidth is the height the wrapped text needs at this width; a lower label would cut
    // off lines.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    // The OK button stays inside the window.
    EXPECT_LE(Part<QPushButton>(long_, "OkButton")->geometry().bottom(), long_.height() - 20);
}

} // namespace
} // namespace harkel::ui
