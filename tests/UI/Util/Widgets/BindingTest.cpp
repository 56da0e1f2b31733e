/*
 * Ties a small view model and a few commands to plain objects, buttons and actions through
 * Binding, then changes the source and counts what reaches the other side. The calls take effect
 * at once, so no test here runs an event loop.
 */
#include "UI/Util/Widgets/Binding.h"

#include "Support/Qt/ViewModelTestSupport.h"
#include "UI/ViewModels/RelayCommand.h"
#include "UI/ViewModels/ViewModelBase.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace harkel::ui {
namespace {

class CounterViewModel : public ViewModelBase
{
public:
    // Has to list each name the setters pass to SetField: a debug build dies when a binding
    // watches a name missing from here.
    QStringList AnnouncedProperties() const override
    {
        return {QStringLiteral("Count"), QStringLiteral("Other")};
    }

    int Count() const { return m_count; }
    void SetCount(int value) { SetField(m_count, value, QStringLiteral("Count")); }
    void SetOther(int value) { SetField(m_other, value, QStringLiteral("Other")); }

private:
    int m_count = 0;
    int m_other = 0;
};

TEST(BindingTest, OneWayAppliesNowAndOnTheWatchedNamesOnly)
{
    CounterViewModel vm;
    int applied = 0;
    auto receiver = std::make_unique<QObject>();
    Binding::OneWay(&vm, {QStringLiteral("Count")}, receiver.get(), [&] { ++applied; });
    EXPECT_EQ(applied, 1);
    vm.SetCount(3);
    vm.SetOther(4);
    // One run came from OneWay itself and one from SetCount(3); SetOther(4) announces a name that
    // is not watched, so the total is 2, not 3.
    EXPECT_EQ(applied, 2);

    receiver.reset(); // the binding ends with its receiver
    vm.SetCount(5);
    EXPECT_EQ(applied, 2);
}

TEST(BindingDeathTest, DebugBuildsRefuseANameTheSourceNeverAnnounces)
{
    // This style starts the test program afresh for the dying statement, as a plain fork would
    // copy only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CounterViewModel vm;
    QObject receiver;
    // Release builds skip the check: the binding is made and never fires.
    EXPECT_DEBUG_DEATH(
        Binding::OneWay(&vm, {QStringLiteral("Count"), QStringLiteral("Cuont")}, &receiver, [] {}),
        "never announces \"Cuont\"");
}

TEST(BindingTest, ButtonAndActionFollowTheCommand)
{
    bool allowed = false;
    int runs = 0;
    RelayCommand<> command([&] { ++runs; }, [&] { return allowed; });
    QPushButton button;
    QAction action;
    Binding::Command(&button, &command);
    Binding::Command(&action, &command);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(action.isEnabled());

    allowed = true;
    // Changing the captured flag tells nobody; this call makes both bindings ask the command
    // again.
    command.RaiseCanExecuteChanged();
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(action.isEnabled());
    button.click();
    action.trigger();
    EXPECT_EQ(runs, 2);
}

TEST(BindingTest, ACommandThatThrowsGoesToTheFatalErrorHandler)
{
    // Has to be in place before the click, since the failure is reported during it.
    test::FatalErrorCapture capture;
    RelayCommand<> command([] { throw std::runtime_error("broken"); });
    QPushButton button;
    Binding::Command(&button, &command);
    button.click();
    ASSERT_EQ(capture.Failures().size(), 1u);
    EXPECT_EQ(capture.Failures()[0].message, "broken");
}

} // namespace
} // namespace harkel::ui
