/*
 * Checks the properties dialog: the facts it shows, what a screen reader reads, its layout, the
 * ways it closes and the copying of the path. Each test builds a view model from a sample item and
 * passes it to the dialog together with a clipboard service or null. Expected texts are mostly
 * taken from that same view model, so the tests cover how the dialog places the values and not how
 * they are formatted. An item with a count is a folder, one without is a file.
 */
#include "UI/Dialogs/PropertiesDialog.h"

#include "Support/Qt/FakeClipboard.h"
#include "UI/Dialogs/DialogTestSupport.h"
#include "UI/Dialogs/SelectableText.h"

#include <QAccessible>
#include <QClipboard>
#include <QPushButton>
#include <functional>

namespace harkel::ui {
namespace {

using test::Part;

// A file has no contents row, and the rows below it close up; a folder shows its count.
TEST(PropertiesDialogTest, ShowsTheFactsWithAContentsRowForFoldersOnly)
{
    const struct
    {
        const char* path;
        // Present for a folder. It decides whether the contents row is expected in the visibility,
        // screen reader and spacing checks below.
        std::optional<std::int64_t> count;
    } cases[] = {{"/data/logs", 1234}, {"/data/a.txt", std::nullopt}};
    for (const auto& c : cases) {
        const PropertiesViewModel properties =
            test::SampleProperties(QString::fromUtf8(c.path), 1536, c.count);
        PropertiesDialog dialog;
        dialog.Configure(properties, nullptr);
        dialog.show();
        const std::string what = c.path;

        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Properties")) << what;
        EXPECT_EQ(dialog.width(), 480) << what;
        const std::pair<const char*, QString> texts[] = {
            {"NameText", properties.Name()},
            {"KindText", properties.KindLabel()},
            {"SizeText", properties.SizeFormatted()},
            {"ModifiedText", properties.LastModifiedFormatted()},
            {"AttributesText", properties.AttributesFormatted()},
        };
        for (const auto& [name, text] : texts)
            EXPECT_EQ(Part<QLabel>(dialog, name)->text(), text) << what << " " << name;
        EXPECT_EQ(Part<SelectableText>(dialog, "PathText")->Text(), QString::fromUtf8(c.path));

        auto* contentsLabel = Part<QLabel>(dialog, "ContentsLabel");
        auto* contents = Part<QLabel>(dialog, "ContentsText");
        EXPECT_EQ(contentsLabel->isVisible(), c.count.has_value()) << what;
        EXPECT_EQ(contents->isVisible(), c.count.has_value()) << what;
        if (c.count) {
            EXPECT_EQ(contents->text(), properties.ItemCountFormatted());
        }
        // A screen reader reads each value with its field's name, row by row, and neither the
        // field names alone nor a hidden row.
        QStringList expected = {properties.Name(), "Kind: " + properties.KindLabel(),
                                "Path: " + properties.Path(),
                                "Size: " + properties.SizeFormatted()};
        if (c.count)
            expected << "Contents: " + properties.ItemCountFormatted();
        expected << "Modified: " + properties.LastModifiedFormatted()
                 << "Attributes: " + properties.AttributesFormatted() << "Copy path"
                 << "Close";
        QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&dialog);
        QStringList read;
        // The children are read in their order and compared as a whole list, so a hidden row or a
        // lone field name would show up as an extra entry, and two swapped rows would fail too.
        for (int i = 0; i < frame->childCount(); ++i)
            read << frame->child(i)->text(QAccessible::Name);
        EXPECT_EQ(read, expected) << what;

        // No gap where a hidden row would be: 3 below one value, 3 above the next.
        const QLabel* above = c.count ? contents : Part<QLabel>(dialog, "SizeText");
        // bottom() is the last pixel row inside a widget, so + 1 gives the first one below it, and
        // 6 is the two margins of 3. A value at y 100 and 20 high has its bottom at 119, and the
        // next value must start at 126.
        EXPECT_EQ(Part<QLabel>(dialog, "ModifiedText")->y(), above->geometry().bottom() + 1 + 6)
            << what;
        // The dialog fits its content: the name is one line high.
        auto* name = Part<QLabel>(dialog, "NameText");
        // A label stretched by spare room in the window would be higher than its text needs at
        // this width.
        EXPECT_EQ(name->height(), name->heightForWidth(name->width())) << what;

        auto* close = Part<QPushButton>(dialog, "CloseButton");
        EXPECT_EQ(dialog.focusWidget(), close);
        EXPECT_EQ(dialog.DefaultButton(), close);
        EXPECT_EQ(dialog.CancelButton(), close);
    }
}

TEST(PropertiesDialogTest, CloseEnterEscapeAndTheWindowManagerCloseIt)
{
    // The lambda makes a new configured dialog for each action, since a dialog that has closed
    // could not show whether the next action closes it.
    test::ExpectEachCloses(
        [] {
            auto dialog = std::make_unique<PropertiesDialog>();
            dialog->Configure(test::SampleProperties(QStringLiteral("/a"), 1, std::nullopt),
                              nullptr);
            return dialog;
        },
        test::ClosingActions("CloseButton"));
}

// A path far wider than the dialog wraps in the path row: the dialog grows in height only, and
// the text stays selectable.
TEST(PropertiesDialogTest, ALongPathWrapsAndGrowsTheDialogInHeight)
{
    PropertiesDialog short_;
    short_.Configure(test::SampleProperties(QStringLiteral("/a"), 1, std::nullopt), nullptr);
    short_.show();
    // 405 characters without a space, so the row has to break inside the name to keep the dialog's
    // width.
    const QString longPath = QStringLiteral("/srv/") + QString(400, QLatin1Char('x'));
    PropertiesDialog long_;
    long_.Configure(test::SampleProperties(longPath, 1, std::nullopt), nullptr);
    long_.show();
    // Both windows must have finished their layout before their heights are compared.
    QApplication::processEvents();

    EXPECT_EQ(long_.width(), 480);
    // The bound is in text lines and not in pixels, so it holds for different font sizes.
    EXPECT_GT(long_.height(), short_.height() + 3 * long_.fontMetrics().height());
    auto* path = Part<SelectableText>(long_, "PathText");
    EXPECT_LE(path->geometry().right(), long_.width() - 20);
    // The text needs at least this height at its present width; with less, its last lines would be
    // cut off.
    EXPECT_GE(path->height(), path->heightForWidth(path->width()));
    EXPECT_TRUE(path->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_LE(Part<QPushButton>(long_, "CloseButton")->geometry().bottom(), long_.height() - 20);
}

TEST(PropertiesDialogTest, CopyPathPutsTheFullPathOnTheClipboardAndStaysOpen)
{
    // The accented letter and the ampersand must reach the clipboard unchanged, although an
    // ampersand marks a mnemonic in many Qt texts.
    const QString path = QStringLiteral("/data/caf\u00e9 & co/report.pdf");
    // Given none, the dialog makes its own on the first copy and keeps it.
    PropertiesDialog dialog;
    dialog.Configure(test::SampleProperties(path, 1, std::nullopt), nullptr);
    dialog.show();
    // Emptied so that a text left by an earlier test cannot pass for the copy.
    QGuiApplication::clipboard()->clear();
    auto* copy = Part<QPushButton>(dialog, "CopyPathButton");
    copy->click();
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    // Holding this pointer keeps the first service alive, so a second one could not get the same
    // address and the comparison below really shows that the dialog kept it.
    const std::shared_ptr<IClipboard> made = dialog.Clipboard();
    ASSERT_NE(made, nullptr);
    // Emptied again, otherwise the text of the first copy would satisfy the check after the second
    // click.
    QGuiApplication::clipboard()->clear();
    copy->click();
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    EXPECT_EQ(dialog.Clipboard(), made);
    EXPECT_TRUE(dialog.isVisible());

    // Given one, it copies through it.
    auto given = std::make_shared<test::FakeClipboard>();
    PropertiesDialog withService;
    withService.Configure(test::SampleProperties(path, 1, std::nullopt), given);
    Part<QPushButton>(withService, "CopyPathButton")->click();
    QApplication::processEvents();
    // The whole list is compared: one click must make exactly one copy. This dialog is never
    // shown, so copying does not depend on that.
    EXPECT_EQ(given->Texts, QStringList{path});
}

} // namespace
} // namespace harkel::ui
