/*
 * Checks the delete confirmation: the question it asks and which user actions count as a yes. Both
 * tests run a table of cases with a new dialog for each, and name the case in the failure message.
 * A case configures the dialog with a name, a size and an optional item count, then either reads
 * the message or acts on the shown dialog and compares its result.
 */
#include "UI/Dialogs/ConfirmDeleteDialog.h"

#include "Support/Qt/ViewModelTestSupport.h"
#include "UI/Dialogs/DialogTestSupport.h"

#include <QPushButton>
#include <functional>

namespace harkel::ui {
namespace {

using test::Part;

TEST(ConfirmDeleteDialogTest, AsksAboutTheItemWithItsSizeAndCount)
{
    // The expected texts contain '1.5' and '1,234', whose separators depend on the locale, so US
    // English is set before the dialogs build them.
    test::LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct
    {
        const char* name;
        std::int64_t size;
        // With a count the question speaks of a folder and its items; without one it names the
        // item alone. Sizes step by 1024, so 1536 bytes read as 1.5 KB.
        std::optional<std::int64_t> count;
        const char* question;
    } cases[] = {
        {"logs", 1536, 1234,
         "Permanently delete folder 'logs' (1.5 KB, 1,234 items)?\nThis cannot be undone."},
        {"a.txt", 0, std::nullopt, "Permanently delete 'a.txt' (0.0 B)?\nThis cannot be undone."},
        {"one", 4096, 1,
         "Permanently delete folder 'one' (4.0 KB, 1 items)?\nThis cannot be undone."},
        // User text stays as it is: no markup, no mnemonics.
        {"<b>R&D</b>", 10, std::nullopt,
         "Permanently delete '<b>R&D</b>' (10.0 B)?\nThis cannot be undone."},
    };
    for (const auto& c : cases) {
        ConfirmDeleteDialog dialog;
        dialog.Configure(QString::fromUtf8(c.name), c.size, c.count);
        auto* message = Part<QLabel>(dialog, "MessageText");
        EXPECT_EQ(message->text(), QString::fromUtf8(c.question)) << c.name;
        // What a screen reader reads.
        EXPECT_EQ(message->accessibleName(), QString::fromUtf8(c.question)) << c.name;
    }
}

TEST(ConfirmDeleteDialogTest, OnlyTheDeleteButtonConfirms)
{
    const struct
    {
        const char* what;
        std::function<void(ConfirmDeleteDialog&)> act;
        // True for delete, false for a refusal, and empty when the dialog was closed without an
        // answer.
        std::optional<bool> result;
    } cases[] = {
        // The focus starts on Cancel and there is no default button.
        {"Enter at once", [](auto& d) { test::PressKey(d, Qt::Key_Return); }, false},
        {"Escape", [](auto& d) { test::PressKey(d, Qt::Key_Escape); }, false},
        {"Cancel", [](auto& d) { Part<QPushButton>(d, "CancelButton")->click(); }, false},
        {"Permanently delete", [](auto& d) { Part<QPushButton>(d, "DeleteButton")->click(); },
         true},
        {"Enter on the focused delete button",
         [](auto& d) {
             Part<QPushButton>(d, "DeleteButton")->setFocus();
             test::PressKey(d, Qt::Key_Enter);
         },
         true},
        {"the window manager", [](auto& d) { test::CloseByWindowManager(d); }, std::nullopt},
    };
    for (const auto& c : cases) {
        ConfirmDeleteDialog dialog;
        dialog.Configure(QStringLiteral("x"), 1, std::nullopt);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Permanently delete?"));
        // PressKey sends its key to the focused widget, so this starting focus is what turns an
        // Enter at once into a refusal.
        EXPECT_EQ(dialog.focusWidget(), Part<QPushButton>(dialog, "CancelButton"));
        EXPECT_EQ(dialog.DefaultButton(), nullptr);
        // Connected before the action, since the finished signal comes while the action runs.
        test::FinishRecorder finished(dialog);

        c.act(dialog);
        EXPECT_TRUE(finished.Code) << c.what;
        EXPECT_FALSE(dialog.isVisible()) << c.what;
        EXPECT_EQ(dialog.Result(), c.result) << c.what;
    }
}

} // namespace
} // namespace harkel::ui
