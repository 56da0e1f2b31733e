#include "UI/Util/FakeScanPlan.h"

#include "Core/Scanning/PlanFileSystem.h"
#include "Support/TempDir.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace harkel::ui {
namespace {

std::string Text(const QString& text)
{
    return text.toStdString();
}

TEST(FakeScanPlanTest, ReadsOnlyARegularFileOfBoundedSize)
{
    test::TempDir dir;
    dir.WriteFile("plan.txt", "4096\t/p/a.bin\n8192\t/p/b/c.bin\n");
    dir.MakeDir("folder");
    const std::string fifo = dir.PathString() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse: one byte past the limit costs no disk.
    const std::string huge = dir.WriteFile("huge.txt").string();
    ASSERT_EQ(::truncate(huge.c_str(), FakeScanPlan::MaxBytes + 1), 0);

    const FakeScanPlan::Reading plan = FakeScanPlan::Read(dir.PathString() + "/plan.txt");
    ASSERT_NE(plan.Plan, nullptr) << Text(plan.Error);
    EXPECT_EQ(plan.Plan->TotalBytes(), 12288);

    const struct
    {
        std::string path;
        std::string error;
    } refused[] = {
        {dir.PathString() + "/missing.txt",
         "Could not open '" + dir.PathString() + "/missing.txt': No such file or directory."},
        {dir.PathString() + "/folder", "'" + dir.PathString() + "/folder' is not a regular file."},
        // No writer: opening it to find out must not wait for one.
        {fifo, "'" + fifo + "' is not a regular file."},
        {huge, "'" + huge + "' is too large for a plan file."},
    };
    for (const auto& c : refused) {
        const FakeScanPlan::Reading read = FakeScanPlan::Read(c.path);
        EXPECT_EQ(read.Plan, nullptr) << c.path;
        EXPECT_EQ(Text(read.Error), c.error);
    }
}

// What is read is what was checked: a FIFO renamed into the plan's place at any moment is
// refused, never opened to wait for a writer that does not come. A few hundred reads against a
// thread that keeps exchanging the two names.
TEST(FakeScanPlanTest, AFifoSwappedInForThePlanNeverBlocksTheRead)
{
    test::TempDir dir;
    const std::string plan = dir.WriteFile("plan.txt", "4096\t/p/a.bin\n").string();
    const std::string fifo = dir.PathString() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    std::jthread swapper([&](std::stop_token stop) {
        while (!stop.stop_requested())
            ::renameat2(AT_FDCWD, plan.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE);
    });
    std::future<std::vector<std::string>> reading = std::async(std::launch::async, [&] {
        std::vector<std::string> failures;
        for (int round = 0; round < 400; ++round) {
            const FakeScanPlan::Reading read = FakeScanPlan::Read(plan);
            if (!read.Plan)
                failures.push_back(Text(read.Error));
            else if (read.Plan->TotalBytes() != 4096)
                failures.push_back("a plan of " + std::to_string(read.Plan->TotalBytes()));
        }
        return failures;
    });
    // Only a failing run waits this long: a read stuck in the open of the FIFO. Writers that come
    // and go let it (and any later one) end.
    if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        swapper.request_stop();
        ADD_FAILURE() << "a read waited for a writer of the FIFO";
        while (reading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            for (const std::string& name : {plan, fifo}) {
                const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
    swapper.request_stop();
    for (const std::string& failure : reading.get())
        EXPECT_EQ(failure, "'" + plan + "' is not a regular file.");
}

} // namespace
} // namespace harkel::ui
