/*
 * Checks commands that wrap an action and an optional test for whether it may run. Execute does
 * not consult the test, so a caller that cares must ask CanExecute first. The typed form also
 * accepts a QVariant, which it unpacks into the parameter type before calling the action.
 */
#include "UI/ViewModels/RelayCommand.h"

#include "Core/Model/DirectoryNode.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace harkel::ui {
namespace {

using core::DirectoryNode;
using NodePtr = std::shared_ptr<DirectoryNode>;

TEST(RelayCommandTest, RunsTheActionWhateverTheTestSays)
{
    int runs = 0;
    bool allowed = false;
    // The test captures the flag by reference, so CanExecute must evaluate it on each call to
    // notice the change below.
    RelayCommand<> command([&] { ++runs; }, [&] { return allowed; });
    EXPECT_FALSE(command.CanExecute());
    command.Execute(); // not consulted: the action runs anyway
    EXPECT_EQ(runs, 1);
    allowed = true;
    EXPECT_TRUE(command.CanExecute(QVariant(42))); // the parameter is ignored

    RelayCommand<> untested([&] { ++runs; });
    EXPECT_TRUE(untested.CanExecute());

    QSignalSpy changed(&command, &ICommand::CanExecuteChanged);
    command.RaiseCanExecuteChanged();
    EXPECT_EQ(changed.count(), 1);
}

TEST(RelayCommandTest, ActionFailureReachesTheCaller)
{
    RelayCommand<> command([] { throw std::runtime_error("boom"); });
    EXPECT_THROW(command.Execute(), std::runtime_error);
}

TEST(RelayCommandTest, TypedCommandPassesItsParameter)
{
    auto root = std::make_shared<DirectoryNode>("/r", nullptr);
    std::vector<DirectoryNode*> seen;
    RelayCommand<NodePtr> drill([&](const NodePtr& node) { seen.push_back(node.get()); },
                                [](const NodePtr& node) { return node != nullptr; });

    drill.Execute(root);
    drill.Execute(QVariant::fromValue(root)); // through the untyped face, as a binder calls it
    drill.Execute(QVariant());                // absent stays absent
    EXPECT_EQ(seen, (std::vector<DirectoryNode*>{root.get(), root.get(), nullptr}));

    EXPECT_TRUE(drill.CanExecute(QVariant::fromValue(root)));
    EXPECT_FALSE(drill.CanExecute());
    // A QVariant holding another type is rejected instead of being turned into a null node, which
    // would look like an absent parameter.
    EXPECT_THROW(drill.Execute(QVariant(QStringLiteral("not a node"))), std::invalid_argument);
}

} // namespace
} // namespace harkel::ui
