#include "UI/Util/DeferredPlatformShell.h"

#include "Support/Qt/FakePlatformShell.h"
#include "Support/Qt/ViewModelTestSupport.h"
#include "UI/Util/AwaitCore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

namespace harkel::ui {
namespace {

// A shell whose making waits until the test lets it end, as the real one waits for its probes.
struct Made
{
    bool Trash = true;
    bool NativeProperties = true;
    bool Elevation = true;
};

class SlowShell
{
public:
    DeferredPlatformShell::Factory Factory(Made made = {})
    {
        return [this, made, probes = m_probes]() -> std::unique_ptr<core::IPlatformShell> {
            probes.wait();
            auto fake = std::make_unique<test::FakePlatformShell>();
            fake->Trash = made.Trash;
            fake->NativeProperties = made.NativeProperties;
            fake->Elevation = made.Elevation;
            m_made = fake.get();
            return fake;
        };
    }
    void Finish() { m_probesDone.set_value(); }
    test::FakePlatformShell* MadeShell() const { return m_made; }

private:
    std::promise<void> m_probesDone;
    std::shared_future<void> m_probes = m_probesDone.get_future().share();
    std::atomic<test::FakePlatformShell*> m_made{nullptr};
};

bool WaitReady(DeferredPlatformShell& shell)
{
    return QTest::qWaitFor([&] { return shell.IsReady(); }, 10000);
}

// Nothing waits for the probes: the questions answer at once, operations asked meanwhile are
// handed on when the shell is there, and Ready says the answers may have changed.
TEST(DeferredPlatformShellTest, AnswersAtOnceAndHandsWaitingCallsOnWhenMade)
{
    SlowShell slow;
    DeferredPlatformShell shell(slow.Factory());
    QSignalSpy ready(&shell, &DeferredPlatformShell::Ready);
    EXPECT_TRUE(shell.SupportsTrash());
    EXPECT_FALSE(shell.SupportsNativeProperties());
    EXPECT_FALSE(shell.SupportsElevation());
    core::AsyncResult<void> opened = shell.OpenFolderAsync("/data", {});
    core::AsyncResult<bool> relaunched = shell.RelaunchElevated("/data");
    EXPECT_FALSE(opened.IsReady());

    slow.Finish();
    ASSERT_TRUE(WaitReady(shell));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_TRUE(shell.SupportsNativeProperties());
    EXPECT_TRUE(shell.SupportsElevation());
    EXPECT_NO_THROW(test::WaitFor([](core::AsyncResult<void> r) -> QCoro::Task<> {
        co_await AwaitCore(std::move(r));
    }(opened)));
    EXPECT_FALSE(test::WaitFor([](core::AsyncResult<bool> r) -> QCoro::Task<bool> {
        co_return co_await AwaitCore(std::move(r));
    }(relaunched)));
    // Once made, calls go straight through.
    core::AsyncResult<void> opened2 = shell.OpenFileAsync("/data/f", {});
    opened2.Wait();
    EXPECT_EQ(slow.MadeShell()->Calls,
              (std::vector<test::FakePlatformShell::Call>{{"OpenFolder", "/data"},
                                                          {"RelaunchElevated", "/data"},
                                                          {"OpenFile", "/data/f"}}));
}

// A delete confirmed before the shell was made asked for the trash on the provisional answer;
// the made shell's own answer decides, as it would have.
TEST(DeferredPlatformShellTest, ATrashRequestBeforeTheShellIsMadeFollowsTheMadeShell)
{
    for (const bool trash : {true, false}) {
        SlowShell slow;
        DeferredPlatformShell shell(slow.Factory({.Trash = trash}));
        core::AsyncResult<void> deleted = shell.DeleteToTrashAsync("/data/old", {}, {});
        slow.Finish();
        ASSERT_TRUE(WaitReady(shell));
        deleted.Wait();
        EXPECT_EQ(shell.SupportsTrash(), trash);
        const std::string expected = trash ? "DeleteToTrash" : "DeletePermanent";
        EXPECT_EQ(slow.MadeShell()->Calls,
                  (std::vector<test::FakePlatformShell::Call>{{expected, "/data/old"}}));
    }
}

TEST(DeferredPlatformShellTest, AShellThatCannotBeMadeFailsEveryCall)
{
    DeferredPlatformShell shell([]() -> std::unique_ptr<core::IPlatformShell> {
        throw std::runtime_error("No IPlatformShell implementation for this system");
    });
    core::AsyncResult<void> waiting = shell.OpenFileAsync("/data/f", {});
    ASSERT_TRUE(WaitReady(shell));
    EXPECT_THROW(waiting.Get(), std::runtime_error);
    EXPECT_FALSE(shell.SupportsTrash());
    EXPECT_FALSE(shell.SupportsElevation());
    EXPECT_THROW(shell.OpenFileAsync("/data/f", {}), std::runtime_error);
}

// Counts the posts that reach the application object itself.
class ApplicationPosts final : public QObject
{
public:
    ApplicationPosts() { QCoreApplication::instance()->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall)
            ++Count;
        return false;
    }
};

// The making thread ends on its own, and tells only the shell, under a lock that the shell's
// destructor takes: it never posts to the application, which may be on its way out when the
// probes end (checking that it still lives and posting to it are two steps).
TEST(DeferredPlatformShellTest, DestroyingItDoesNotWaitForTheProbesAndNothingIsTold)
{
    SlowShell slow;
    std::promise<void> threadEnded;
    // Dropped with the making thread's copy of the factory, after its last post.
    std::shared_ptr<void> sentinel(nullptr, [&threadEnded](void*) { threadEnded.set_value(); });
    ApplicationPosts posts;
    {
        DeferredPlatformShell shell([factory = slow.Factory(), sentinel] { return factory(); });
        sentinel.reset();
    }
    // Still probing here.
    slow.Finish();
    ASSERT_EQ(threadEnded.get_future().wait_for(std::chrono::seconds(10)),
              std::future_status::ready);
    EXPECT_NE(slow.MadeShell(), nullptr);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(posts.Count, 0);
}

} // namespace
} // namespace harkel::ui
