// Shows whether memory comes back: through the main view model, as the window drives it, with
// the treemap control laying out what is selected (offscreen, 1600 x 1000), it scans a plan,
// scans it again five times (a rescan: the new tree replaces the old one), then visits a
// directory of about 100,000 entries six times (selecting it lists its rows and lays it out,
// going back to the root lets them go), and prints the process's resident size after each step,
// once the pools have finished their work and the size holds still.
//
//   harkel-rescan-memory-bench --plan FILE [--rescans N] [--visits N] [--dir PATH]
//                              [--treemap on|off]
//
// PATH is relative to the plan's root; without it the smallest directory of 100,000 entries or
// more is visited. Plans come from harkel-make-plan. The last line compares the last step with the
// first (the scan): a program that gives memory back ends close to where it started.
#include "Core/Model/DirectoryNode.h"
#include "Core/Scanning/IMountEnumerator.h"
#include "Core/Scanning/PlanFileSystem.h"
#include "UI/Controls/TreemapControl.h"
#include "UI/Program.h"
#include "UI/Theming/EmbeddedFonts.h"
#include "UI/ViewModels/DirectoryNodeViewModel.h"
#include "UI/ViewModels/ListRowsModel.h"
#include "UI/ViewModels/MainWindowViewModel.h"
#include "UI/ViewModels/TreemapViewModel.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using harkel::core::DirectoryNode;
using harkel::core::PlanFileSystem;
using harkel::ui::DirectoryNodeViewModel;
using harkel::ui::MainWindowViewModel;

namespace {

constexpr const char* Usage =
    "usage: harkel-rescan-memory-bench --plan FILE [--rescans N] [--visits N] [--dir PATH]\n"
    "       [--treemap on|off]\n";

class NoMounts final : public harkel::core::IMountEnumerator
{
public:
    std::vector<harkel::core::MountInfo> EnumerateUnder(const std::string&) const override
    {
        return {};
    }
    std::vector<std::string> EnumerateAutoExcludedUnder(const std::string&) const override
    {
        return {};
    }
    std::vector<harkel::core::MountInfo> EnumerateAll() const override { return {}; }
};

double ResidentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Runs the event loop until done() holds; false after a minute.
bool RunUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

bool Wait(QCoro::Task<> task)
{
    bool finished = false;
    bool failed = false;
    [](QCoro::Task<> t, bool& f, bool& e) -> QCoro::Task<> {
        try {
            co_await t;
        } catch (...) {
            e = true;
        }
        f = true;
    }(std::move(task), finished, failed);
    return RunUntil([&] { return finished; }) && !failed;
}

// Lets the background work of the step end (rows and trees are freed on pool threads), then
// waits until the resident size has held still for half a second.
double Settle()
{
    QThreadPool::globalInstance()->waitForDone();
    double last = ResidentMiB();
    auto stableSince = std::chrono::steady_clock::now();
    const auto start = stableSince;
    while (std::chrono::steady_clock::now() - stableSince < std::chrono::milliseconds(500) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(20);
        const double now = ResidentMiB();
        if (now != last) {
            last = now;
            stableSince = std::chrono::steady_clock::now();
        }
    }
    return last;
}

void Report(const char* step, int number, double resident)
{
    const struct mallinfo2 heap = ::mallinfo2();
    std::printf("%-8s %d  rss=%7.1f MiB  heap_in_use=%7.1f MiB  heap_free=%7.1f MiB\n", step,
                number, resident, double(heap.uordblks + heap.hblkhd) / 1048576.0,
                double(heap.fordblks) / 1048576.0);
    std::fflush(stdout);
}

// The directory to visit: the one at path, else the smallest of 100,000 entries or more.
DirectoryNode* FindDirectory(DirectoryNode& root, const std::string& path)
{
    if (!path.empty()) {
        DirectoryNode* node = &root;
        std::size_t start = 0;
        while (node && start < path.size()) {
            const std::size_t slash = std::min(path.find('/', start), path.size());
            node = node->FindSubdirectory(std::string_view(path).substr(start, slash - start));
            start = slash + 1;
        }
        return node;
    }
    DirectoryNode* best = nullptr;
    std::size_t bestEntries = 0;
    std::vector<DirectoryNode*> pending{&root};
    while (!pending.empty()) {
        DirectoryNode* node = pending.back();
        pending.pop_back();
        const std::size_t entries = node->SubdirectoryCount() + node->FileCount();
        if (entries >= 100000 && (!best || entries < bestEntries)) {
            best = node;
            bestEntries = entries;
        }
        for (DirectoryNode* child : node->Subdirectories())
            pending.push_back(child);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program builds it, heap settings included, with the font faces it adds after its
    // first frame.
    const std::unique_ptr<QApplication> app = harkel::ui::Program::BuildApp(argc, argv);
    harkel::ui::EmbeddedFonts::Register();
    std::string planPath;
    std::string directoryPath;
    int rescans = 5;
    int visits = 6;
    bool withTreemap = true;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc) {
            std::fputs(Usage, stderr);
            return 2;
        }
        const std::string arg = argv[i];
        const char* value = argv[++i];
        if (arg == "--plan")
            planPath = value;
        else if (arg == "--dir")
            directoryPath = value;
        else if (arg == "--rescans")
            rescans = std::atoi(value);
        else if (arg == "--visits")
            visits = std::atoi(value);
        else if (arg == "--treemap")
            withTreemap = std::string_view(value) != "off";
        else {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    if (planPath.empty() || rescans < 0 || visits < 0) {
        std::fputs(Usage, stderr);
        return 2;
    }

    std::shared_ptr<const PlanFileSystem> plan;
    try {
        plan = PlanFileSystem::ParseFile(planPath);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", planPath.c_str(), error.what());
        return 1;
    }
    Report("parsed", 0, Settle());

    harkel::ui::MainWindowServices services;
    services.Config = harkel::ui::UserConfig{}; // given without a path: never saved
    services.Platform.CreateMountEnumerator = [] { return std::make_unique<NoMounts>(); };
    services.Platform.ResolveVolumeId = [](const std::string&) { return std::int64_t{1}; };
    services.Platform.GetDriveStats = [](const std::string&) {
        return std::optional<harkel::ui::DriveStats>();
    };
    MainWindowViewModel viewModel(std::move(services));
    harkel::ui::TreemapControl treemap;
    treemap.resize(1600, 1000);
    treemap.show();
    if (withTreemap)
        treemap.SetViewModel(viewModel.Treemap());

    double first = 0;
    double last = 0;
    for (int scan = 0; scan <= rescans; ++scan) {
        if (!Wait(viewModel.OpenAsync(plan->Root(), plan))) {
            std::fputs("the scan failed or did not end\n", stderr);
            return 1;
        }
        last = Settle();
        if (scan == 0)
            first = last;
        Report(scan == 0 ? "scan" : "rescan", scan, last);
    }

    DirectoryNode* visited = FindDirectory(*viewModel.RootNode(), directoryPath);
    if (visits > 0 && !visited) {
        std::fputs("no directory to visit\n", stderr);
        return 1;
    }
    if (visited) {
        std::printf("visiting %s: %zu entries\n", visited->FullPath().c_str(),
                    visited->SubdirectoryCount() + visited->FileCount());
    }
    const DirectoryNodeViewModel::Ptr rootWrapper = viewModel.RootNodeViewModel();
    harkel::ui::ListRowsModel* rows = viewModel.ListRowsView();
    const auto show = [&](const DirectoryNodeViewModel::Ptr& wrapper) {
        viewModel.SetSelectedNode(wrapper);
        return RunUntil([&] {
            return rows->Directory() == wrapper->Node() && !rows->IsLoading() &&
                   rows->rowCount() == static_cast<int>(wrapper->Node()->SubdirectoryCount() +
                                                        wrapper->Node()->FileCount());
        });
    };
    for (int visit = 1; visit <= visits; ++visit) {
        const DirectoryNodeViewModel::Ptr wrapper = viewModel.FindWrapperByPath(
            std::shared_ptr<DirectoryNode>(viewModel.RootNode(), visited), false);
        if (!wrapper || !show(wrapper) || !show(rootWrapper)) {
            std::fputs("the list did not load\n", stderr);
            return 1;
        }
        last = Settle();
        Report("visit", visit, last);
    }

    std::printf("last/first=%.3f (last %.1f MiB, first %.1f MiB)\n", last / first, last, first);
    return 0;
}
