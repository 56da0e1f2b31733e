/*
 * Checks a history built from a list of entries and the index of the current one. Push appends
 * after the current entry and moves onto it, while Back and Forward only move the index and return
 * the entry reached, or nullopt when there is nowhere to go. An index of -1 marks an empty
 * history.
 */
#include "UI/ViewModels/NavigationHistory.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace harkel::ui {
namespace {

using History = NavigationHistory<std::string>;

TEST(NavigationHistoryTest, BackAndForwardMoveWithinTheEntriesAndStopAtTheEnds)
{
    History history;
    EXPECT_EQ(history.Index(), -1);
    EXPECT_EQ(history.Back(), std::nullopt);
    EXPECT_EQ(history.Forward(), std::nullopt);

    for (const char* place : {"a", "b", "c"})
        history.Push(place);
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(history.Index(), 2);
    EXPECT_EQ(history.Forward(), std::nullopt); // at the last entry
    EXPECT_EQ(history.Back(), "b");
    EXPECT_EQ(history.Back(), "a");
    EXPECT_EQ(history.Back(), std::nullopt); // at the first entry
    EXPECT_EQ(history.Index(), 0);
    EXPECT_EQ(history.Forward(), "b");
    EXPECT_EQ(history.Index(), 1);
    // Moving never changes the entries.
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(NavigationHistoryTest, PushingFromTheMiddleDropsTheForwardEntries)
{
    History history;
    for (const char* place : {"a", "b", "c", "d"})
        history.Push(place);
    history.Back();
    history.Back(); // at "b"
    // At index 1 the push first cuts off "c" and "d", then appends "e" at index 2.
    history.Push("e");
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"a", "b", "e"}));
    EXPECT_EQ(history.Index(), 2);
    EXPECT_FALSE(history.CanGoForward());

    // The current entry again adds nothing; an earlier one is a new visit.
    history.Push("e");
    history.Push("a");
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"a", "b", "e", "a"}));

    history.Clear();
    EXPECT_TRUE(history.Entries().empty());
    EXPECT_EQ(history.Index(), -1);
}

TEST(NavigationHistoryTest, SharedEntriesCompareByIdentity)
{
    NavigationHistory<std::shared_ptr<int>> history;
    const auto first = std::make_shared<int>(1);
    history.Push(first);
    history.Push(std::make_shared<int>(1)); // equal value, another object
    // This pushes the pointer that is already current, so nothing is added. The push before it did
    // add an entry, because shared_ptr equality compares addresses and not the two ints, which are
    // both 1.
    history.Push(history.Entries().back());
    EXPECT_EQ(history.Entries().size(), 2u);
}

} // namespace
} // namespace harkel::ui
