/*
 * Checks the properties shown for one selected item. FromItem combines what the item knows itself
 * (name, path, size, count, kind) with the modification time and attributes, which it reads from
 * disk unless the caller passes them as a second argument. The formatted texts show a dash for
 * missing disk data and follow the default locale. Tests about disk reads therefore use a
 * temporary folder, and tests about text pass the attributes in.
 */
#include "UI/ViewModels/PropertiesViewModel.h"

#include "Core/Model/DirectoryNode.h"
#include "Support/EnvGuard.h"
#include "Support/Qt/ViewModelTestSupport.h"
#include "Support/TempDir.h"
#include "UI/ViewModels/DirectoryNodeViewModel.h"
#include "UI/ViewModels/ListRowViewModel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

namespace harkel::ui {
namespace {

using core::DirectoryNode;
using Resolver = core::FileAttributesResolver;

const QString Dash = QStringLiteral("\u2014");

// A size tree whose root is a real folder, so items name real entries.
struct Tree
{
    explicit Tree(const test::TempDir& dir)
        : root(std::make_shared<DirectoryNode>(dir.PathString(), nullptr))
    {}

    // Builds the row of a file directly under the root. No file has to exist under that name,
    // which lets the text tests use made-up entries.
    std::shared_ptr<ListRowViewModel> FileRow(const std::string& name, std::int64_t size = 0)
    {
        return std::make_shared<ListRowViewModel>(name, root, nullptr, size, 1, 0.0, false, false);
    }

    std::shared_ptr<DirectoryNode> root;
};

TEST(PropertiesViewModelTest, AttributesOfRealEntries)
{
    test::TempDir dir;
    dir.WriteFile("plain.txt", "x");
    ::chmod(dir.WriteFile(".secret", "x").c_str(), 0444);
    dir.MakeDir("folder");
    dir.MakeSymlink("plain.txt", "link");
    Tree tree(dir);
    // The aliasing constructor gives a pointer to the child that shares ownership of the root. The
    // child belongs to its parent's tree, so a separate owner would delete it twice.
    auto folder = std::make_shared<DirectoryNodeViewModel>(
        std::shared_ptr<DirectoryNode>(tree.root, tree.root->GetOrAddSubdirectory("folder")));

    // ReadOnly follows from mode 0444 and Hidden from the leading dot. The link reports
    // ReparsePoint although its target is a plain file, so the link itself is examined and not
    // followed.
    const struct
    {
        std::shared_ptr<ISelectableItem> item;
        const char* attributes;
    } cases[] = {
        {tree.FileRow("plain.txt"), "\u2014"},
        {tree.FileRow(".secret"), "ReadOnly, Hidden"},
        {tree.FileRow("link"), "ReparsePoint"},
        {folder, "\u2014"},
        // A folder item that is a file on disk: nothing of the other kind is read.
        {tree.FileRow("folder"), "\u2014"},
    };
    for (const auto& c : cases) {
        const auto properties = PropertiesViewModel::FromItem(*c.item);
        EXPECT_EQ(properties.AttributesFormatted(), QString::fromUtf8(c.attributes))
            << c.item->FullPath();
    }
    // The same path yields a time when the item claims to be a folder and none when it claims to
    // be a file.
    EXPECT_TRUE(PropertiesViewModel::FromItem(*folder).LastModified());
    EXPECT_FALSE(PropertiesViewModel::FromItem(*tree.FileRow("folder")).LastModified());
}

TEST(PropertiesViewModelTest, AVanishedEntryKeepsWhatTheItemKnows)
{
    test::TempDir dir;
    Tree tree(dir);
    auto gone = std::make_shared<DirectoryNodeViewModel>(
        std::shared_ptr<DirectoryNode>(tree.root, tree.root->GetOrAddSubdirectory("gone")));
    // The lookup returns the node made above, because the name is already in the tree. Adding the
    // totals after the view model was built still works: they are read when FromItem runs.
    tree.root->GetOrAddSubdirectory("gone")->Accumulate(2048, 2);

    const auto properties = PropertiesViewModel::FromItem(*gone);
    EXPECT_EQ(properties.LastModifiedFormatted(), Dash);
    EXPECT_EQ(properties.AttributesFormatted(), Dash);
    EXPECT_EQ(properties.Name(), QStringLiteral("gone"));
    EXPECT_EQ(properties.FullPath(), dir.PathString() + "/gone");
    EXPECT_EQ(properties.Path(), QString::fromStdString(dir.PathString() + "/gone"));
    EXPECT_EQ(properties.SizeBytes(), 2048);
    EXPECT_EQ(properties.ItemCount(), 2);
    EXPECT_EQ(properties.KindLabel(), QStringLiteral("Folder"));
}

TEST(PropertiesViewModelTest, SizeAndCountTexts)
{
    test::LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
    test::TempDir dir;
    Tree tree(dir);
    // The explicit nullopt stands for attributes that could not be read, so the disk is not
    // needed. 1536 / 1024 gives the 1.5 KB, and the exact byte count follows with grouping.
    const auto file = PropertiesViewModel::FromItem(*tree.FileRow("a.txt", 1536), std::nullopt);
    EXPECT_EQ(file.KindLabel(), QStringLiteral("File"));
    EXPECT_EQ(file.SizeFormatted(), QStringLiteral("1.5 KB (1,536 bytes)"));
    EXPECT_FALSE(file.HasItemCount());
    EXPECT_EQ(file.ItemCountFormatted(), QString());

    // Makes a folder row, since a file row has no item count text. The text keeps the plural even
    // for 1.
    auto counted = [&](std::int64_t items) {
        ListRowViewModel row("d", tree.root, tree.root, 0, items, 0.0, true, false);
        return PropertiesViewModel::FromItem(row, std::nullopt).ItemCountFormatted();
    };
    EXPECT_EQ(counted(1), QStringLiteral("1 items"));
    EXPECT_EQ(counted(1234567), QStringLiteral("1,234,567 items"));
    // Declared in the same scope as the English guard, so it is destroyed first and the two
    // locales unwind in reverse order.
    test::LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(counted(1234), QStringLiteral("1.234 items"));
}

TEST(PropertiesViewModelTest, LastModifiedInLocalTimeWithAFourDigitYearInTheLocalesOrder)
{
    test::EnvGuard env({"TZ"});
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    test::TempDir dir;
    Tree tree(dir);
    // 2023-11-14T22:13:20.5Z, 23:13 in Berlin.
    const Resolver::Result entry{1'700'000'000LL * 10'000'000 + 5'000'000, Resolver::Normal};
    const auto properties = PropertiesViewModel::FromItem(*tree.FileRow("a"), entry);
    EXPECT_EQ(properties.LastModified()->timeSpec(), Qt::UTC);
    // The entry's time is in units of 100 ns since the Unix epoch: 1,700,000,000 s times
    // 10,000,000, plus 5,000,000 units for the half second. Divided by 10,000 this gives
    // 1,700,000,000,500 ms.
    EXPECT_EQ(properties.LastModified()->toMSecsSinceEpoch(), 1'700'000'000'500LL);

    const struct
    {
        QLocale locale;
        const char* expected;
    } cases[] = {
        // Two-digit years in the locale's short format become four digits.
        {QLocale(QLocale::English, QLocale::UnitedStates), "11/14/2023 11:13 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "14.11.2023 23:13"},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), "2023. 11. 14. \uc624\ud6c4 11:13"},
        // Already four digits: unchanged.
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "14/11/2023 23:13"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "2023/11/14 23:13"},
    };
    for (const auto& c : cases) {
        // One properties object serves every case, so the text has to be formatted at the time of
        // the call and not when the object was created.
        test::LocaleGuard locale(c.locale);
        EXPECT_EQ(properties.LastModifiedFormatted(), QString::fromUtf8(c.expected))
            << c.locale.name().toStdString();
    }
}

} // namespace
} // namespace harkel::ui
