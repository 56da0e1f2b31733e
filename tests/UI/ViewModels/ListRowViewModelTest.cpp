/*
 * Checks the texts a list row derives from its fields: the rounded percentage, the joined path and
 * the formatted size.
 */
#include "UI/ViewModels/ListRowViewModel.h"

#include "Core/Model/DirectoryNode.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

using core::DirectoryNode;

TEST(ListRowViewModelTest, PercentRoundsHalfAwayFromZeroWithoutGrouping)
{
    const QLocale saved;
    // US English groups thousands, so "12345%" shows that no separator is added; 12.5 and 2.5
    // would give 12 and 2 if halves went to the even number. The loop uses EXPECT because a fatal
    // check would return before the old locale is restored.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct
    {
        double percent;
        const char* text;
    } cases[] = {{12.5, "13%"}, {0.4, "0%"}, {99.5, "100%"},
                 {2.5, "3%"},   {0.0, "0%"}, {12345.0, "12345%"}};
    for (const auto& c : cases) {
        ListRowViewModel row("f", nullptr, nullptr, 1, 1, c.percent, false, false);
        EXPECT_EQ(row.PercentFormatted(), QString::fromLatin1(c.text)) << c.percent;
    }
    QLocale::setDefault(saved);
}

TEST(ListRowViewModelTest, FullPathJoinsParentAndName)
{
    // The root's path already ends in a slash, so the join must not add a second.
    auto root = std::make_shared<DirectoryNode>("/", nullptr);
    auto home = std::shared_ptr<DirectoryNode>(root, root->GetOrAddSubdirectory("home"));
    EXPECT_EQ(ListRowViewModel("a", root, nullptr, 0, 1, 0, false, false).FullPath(), "/a");
    EXPECT_EQ(ListRowViewModel("a", home, nullptr, 0, 1, 0, false, false).FullPath(), "/home/a");
    EXPECT_EQ(ListRowViewModel("a", home, nullptr, 0, 1, 0, false, false).DisplayPath(),
              QStringLiteral("/home/a"));
    EXPECT_EQ(ListRowViewModel("a", home, nullptr, 1536, 1, 0, false, false).SizeFormatted(),
              QStringLiteral("1.5 KB"));
}

} // namespace
} // namespace harkel::ui
