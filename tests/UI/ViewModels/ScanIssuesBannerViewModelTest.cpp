/*
 * Drives the banner that reports permission denials and offers a relaunch with more rights. A
 * report with a denial shows it, and a dismissal lasts until ResetForNewScan. The relaunch command
 * hands the current root to the shell and acts on the reply: true calls the exit callback, false
 * changes nothing and an exception becomes a fatal error. Replies come from another thread, so the
 * tests keep the event loop running while they wait.
 */
#include "UI/ViewModels/ScanIssuesBannerViewModel.h"

#include "Core/Model/ScanProgress.h"
#include "Core/Platform/IPlatformShell.h"
#include "Support/Qt/ViewModelTestSupport.h"
#include "UI/Util/DeferredPlatformShell.h"

#include <QTest>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace harkel::ui {
namespace {

// A shell whose elevated relaunch answers from another thread, as the real ones do.
class FakeShell : public core::IPlatformShell
{
public:
    explicit FakeShell(bool elevation) : m_elevation(elevation) {}
    ~FakeShell() override
    {
        // Destroying a std::thread that is still joinable terminates the process, and the thread
        // also reads members of this object.
        if (m_answerer.joinable())
            m_answerer.join();
    }

    bool SupportsTrash() const override { return false; }
    bool SupportsNativeProperties() const override { return false; }
    bool SupportsElevation() const override { return m_elevation; }
    core::AsyncResult<void> OpenFolderAsync(const std::string&, std::stop_token) override
    {
        return {};
    }
    core::AsyncResult<void> OpenFileAsync(const std::string&, std::stop_token) override
    {
        return {};
    }
    core::AsyncResult<void> DeleteToTrashAsync(const std::string&, const core::ScannedItem&,
                                               std::stop_token) override
    {
        return {};
    }
    core::AsyncResult<void> DeletePermanentAsync(const std::string&, const core::ScannedItem&,
                                                 std::stop_token) override
    {
        return {};
    }
    core::AsyncResult<void> ShowPropertiesAsync(const std::string&, std::stop_token) override
    {
        return {};
    }

    // Hands back a result that is still pending. The thread owns a copy of the source, and
    // completing that copy completes the result returned here.
    core::AsyncResult<bool> RelaunchElevated(std::optional<std::string> argument) override
    {
        relaunchArguments.push_back(std::move(argument));
        core::AsyncResultSource<bool> source;
        // A second relaunch has to finish the first thread, since assigning to a joinable
        // std::thread terminates the process.
        if (m_answerer.joinable())
            m_answerer.join();
        m_answerer = std::thread([source, this]() mutable {
            if (fail)
                source.SetException(std::make_exception_ptr(std::runtime_error("broken")));
            else
                source.SetValue(answer);
        });
        return source.Result();
    }

    // Read on the answering thread without a lock, so a test sets it before executing the command.
    // The same holds for the failure flag.
    bool answer = false;
    bool fail = false;
    // Written on the calling thread, one entry for each relaunch. A nullopt entry means that there
    // was no root to pass on.
    std::vector<std::optional<std::string>> relaunchArguments;

private:
    bool m_elevation;
    std::thread m_answerer;
};

core::ScanProgress Denied()
{
    core::ScanProgress report;
    report.IssueCount = 1;
    report.HasPermissionDenied = true;
    return report;
}

// Bundles a banner with the state its callbacks use. The lambdas capture this object's address, so
// it must stay where it was built.
struct Banner
{
    explicit Banner(std::shared_ptr<FakeShell> fakeShell, bool elevated = false)
        : shell(std::move(fakeShell)),
          model(
              shell, [this] { return root; }, [this] { ++exits; }, [elevated] { return elevated; })
    {}

    std::shared_ptr<FakeShell> shell;
    std::optional<std::string> root;
    int exits = 0;
    // Declared last so that it is built after the members its callbacks refer to and destroyed
    // before them.
    ScanIssuesBannerViewModel model;
};

TEST(ScanIssuesBannerViewModelTest, ShownByThePermissionDenialsOfAScanUntilDismissed)
{
    Banner banner(std::make_shared<FakeShell>(false));
    test::PropertyLog log(banner.model);
    core::ScanProgress ioOnly;
    ioOnly.IssueCount = 2;
    banner.model.NotifyProgress(ioOnly); // issues, but none denied: stays hidden
    EXPECT_FALSE(banner.model.IsVisible());

    banner.model.NotifyProgress(Denied());
    banner.model.NotifyProgress(Denied());
    EXPECT_TRUE(banner.model.IsVisible());
    // Two denials in a row give one announcement, because only the first one changes the
    // visibility.
    EXPECT_EQ(log.Names(), QStringList{"IsVisible"});

    banner.model.DismissCommand()->Execute();
    EXPECT_FALSE(banner.model.IsVisible());
    banner.model.NotifyProgress(Denied()); // same scan: stays dismissed
    EXPECT_FALSE(banner.model.IsVisible());

    banner.model.ResetForNewScan();
    EXPECT_FALSE(banner.model.IsDismissed());
    banner.model.NotifyProgress(Denied());
    EXPECT_TRUE(banner.model.IsVisible());
}

TEST(ScanIssuesBannerViewModelTest, MessageAndElevationFollowTheShell)
{
    const QString sudo =
        QStringLiteral("Some items can't be read. Try restarting with `sudo` to scan them.");
    const QString admin = QStringLiteral("Some items can't be read. Relaunch as administrator?");

    Banner withElevation(std::make_shared<FakeShell>(true));
    EXPECT_EQ(withElevation.model.Message(), admin);
    EXPECT_TRUE(withElevation.model.CanRelaunchElevated());

    Banner linuxLike(std::make_shared<FakeShell>(false));
    EXPECT_EQ(linuxLike.model.Message(), sudo);
    EXPECT_FALSE(linuxLike.model.CanRelaunchElevated());

    // A privileged process with a shell: nothing to offer, no banner. Without a shell: shown.
    Banner privileged(std::make_shared<FakeShell>(false), true);
    // The denial is reported just as in the first test, so the hidden banner can only come from
    // the process already being elevated.
    privileged.model.NotifyProgress(Denied());
    EXPECT_FALSE(privileged.model.IsVisible());
    Banner noShell(nullptr, true);
    EXPECT_EQ(noShell.model.Message(), sudo);
    EXPECT_FALSE(noShell.model.CanRelaunchElevated());
    noShell.model.NotifyProgress(Denied());
    EXPECT_TRUE(noShell.model.IsVisible());
}

// The window must not wait for the shell's probes: until the shell is made the banner answers
// provisionally, then announces its message and offer again.
TEST(ScanIssuesBannerViewModelTest, ADeferredShellIsReadAgainWhenItIsMade)
{
    // The promise lets the test decide when the shell is finished. The factory holds a
    // shared_future because that can be copied, which a plain future cannot.
    std::promise<void> probesDone;
    std::shared_future<void> probes = probesDone.get_future().share();
    // The factory blocks until the promise is fulfilled, so it must run on another thread: the
    // constructor and the reads below return while it still waits.
    auto shell = std::make_shared<DeferredPlatformShell>([probes] {
        probes.wait();
        return std::make_unique<FakeShell>(true);
    });
    ScanIssuesBannerViewModel banner(
        shell, [] { return std::nullopt; }, [] {});
    EXPECT_FALSE(banner.CanRelaunchElevated());
    // Attached after the provisional read, so the log holds only what the arrival of the shell
    // announces.
    test::PropertyLog log(banner);

    probesDone.set_value();
    // Waiting through qWaitFor keeps events flowing on this thread while the shell is finished
    // elsewhere.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->IsReady(); }, 10000));
    EXPECT_EQ(log.Names(), (QStringList{"Message", "CanRelaunchElevated"}));
    EXPECT_TRUE(banner.CanRelaunchElevated());
    EXPECT_EQ(banner.Message(),
              QStringLiteral("Some items can't be read. Relaunch as administrator?"));
}

TEST(ScanIssuesBannerViewModelTest, ASuccessfulRelaunchEndsThisProgram)
{
    Banner banner(std::make_shared<FakeShell>(true));
    banner.shell->answer = true;
    // The byte 0xE9 on its own is not valid UTF-8. File names on Linux are plain bytes, so the
    // root must reach the shell unchanged, and a detour through QString would lose this byte.
    banner.root = "/data/caf\xe9";
    banner.model.RelaunchElevatedCommand()->Execute();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !banner.model.RelaunchElevatedCommand()->IsRunning(); }, 5000));
    EXPECT_EQ(banner.exits, 1);
    ASSERT_EQ(banner.shell->relaunchArguments.size(), 1u);
    EXPECT_EQ(banner.shell->relaunchArguments[0], "/data/caf\xe9");
}

TEST(ScanIssuesBannerViewModelTest, ARefusedRelaunchChangesNothing)
{
    Banner banner(std::make_shared<FakeShell>(true));
    banner.model.RelaunchElevatedCommand()->Execute();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !banner.model.RelaunchElevatedCommand()->IsRunning(); }, 5000));
    EXPECT_EQ(banner.exits, 0);
    // The root was not set, so the shell is still asked, but without an argument.
    EXPECT_EQ(banner.shell->relaunchArguments[0], std::nullopt); // no scan set up yet

    Banner noShell(nullptr);
    noShell.model.RelaunchElevatedCommand()->Execute();
    // With no shell there is nothing to wait for: the command has already ended when Execute
    // returns.
    EXPECT_FALSE(noShell.model.RelaunchElevatedCommand()->IsRunning());
    EXPECT_EQ(noShell.exits, 0);
}

TEST(ScanIssuesBannerViewModelTest, AFailedRelaunchIsFatal)
{
    test::FatalErrorCapture fatal;
    Banner banner(std::make_shared<FakeShell>(true));
    banner.shell->fail = true;
    banner.model.RelaunchElevatedCommand()->Execute();
    // Waits for the failure itself and not for the command to stop, since the exception is what
    // must arrive from the shell's thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fatal.Failures().empty(); }, 5000));
    EXPECT_EQ(fatal.Failures()[0].message, "broken");
    EXPECT_EQ(banner.exits, 0);
}

} // namespace
} // namespace harkel::ui
