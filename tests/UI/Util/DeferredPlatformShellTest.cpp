#include "UI/Util/DeferredPlatformShell.h"

#include "Support/Qt/FakePlatformShell.h"

#include <gtest/gtest.h>
#include <future>
#include <stdexcept>

namespace harkel::ui {
namespace {

TEST(DeferredPlatformShellTest, ReturnsAtOnceAndHandsCallsOnOnceTheShellIsMade)
{
    std::promise<void> probesDone;
    std::shared_future<void> probes = probesDone.get_future().share();
    test::FakePlatformShell* made = nullptr;
    DeferredPlatformShell shell([&] {
        probes.wait(); // the slow start-up of a real shell
        auto fake = std::make_unique<test::FakePlatformShell>();
        fake->Trash = true;
        made = fake.get();
        return fake;
    });
    EXPECT_EQ(made, nullptr); // constructed while the shell is still being made

    probesDone.set_value();
    EXPECT_TRUE(shell.SupportsTrash());
    EXPECT_FALSE(shell.SupportsNativeProperties());
    core::AsyncResult<void> opened = shell.OpenFolderAsync("/data", {});
    opened.Get();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Calls, (std::vector<test::FakePlatformShell::Call>{{"OpenFolder", "/data"}}));
}

TEST(DeferredPlatformShellTest, AShellThatCannotBeMadeFailsEveryCall)
{
    DeferredPlatformShell shell([]() -> std::unique_ptr<core::IPlatformShell> {
        throw std::runtime_error("No IPlatformShell implementation for this system");
    });
    EXPECT_THROW(shell.SupportsTrash(), std::runtime_error);
    EXPECT_THROW(shell.OpenFileAsync("/data/f", {}), std::runtime_error);
}

} // namespace
} // namespace harkel::ui
