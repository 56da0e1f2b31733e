// The floor under the scan: walks a folder exactly as a scan does (the same work queue, a
// directory descriptor per folder checked against what its parent's listing saw, getdents64 into
// the same buffer, one statx per entry, through RealFileSystem itself, on worker threads of the
// same lowered priority) but keeps nothing, and prints one line:
//
//   harkel-floor-walk [--workers N] <folder>
//   entries=<names below the folder> dirs=<folders listed> ms=<duration>
//
// Compare it with harkel-scan-bench on the same warm tree (bench/compare-scan.sh runs both):
// what the scan takes beyond this is the cost of building the size tree.
#include "Core/Platform/CurrentThread.h"
#include "Core/Scanning/RealFileSystem.h"
#include "Core/Scanning/ScanOptions.h"
#include "Core/Scanning/WorkQueue.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace harkel::core;

namespace {

struct Walk
{
    RealFileSystem FileSystem;
    WorkQueue Queue;
    std::atomic<std::int32_t> Pending{0};
    std::atomic<std::int64_t> Entries{0};
    std::atomic<std::int64_t> Directories{0};
};

// Counts the entries and turns the subdirectories into work items, as the scan queues them
// (symbolic links to directories are not entered).
class CountingSink final : public ListingSink
{
public:
    explicit CountingSink(const std::string& path) : m_path(path) {}

    void AddFile(std::string_view, std::int64_t, std::optional<std::int64_t>, Ticks) override
    {
        ++Entries;
    }
    void AddDirectory(std::string_view name, bool isSymlink, std::optional<std::int64_t> volumeId,
                      std::optional<std::int64_t> fileId, bool) override
    {
        ++Entries;
        if (isSymlink)
            return;
        std::string path;
        path.reserve(m_path.size() + 1 + name.size());
        path += m_path;
        if (path.empty() || path.back() != '/')
            path += '/';
        path += name;
        ExpectedDirectory expected{std::nullopt, false};
        if (volumeId && fileId)
            expected.Identity = DirectoryIdentity{*volumeId, *fileId};
        Children.push_back(WorkItem{std::move(path), nullptr, volumeId, nullptr, expected});
    }

    std::int64_t Entries = 0;
    std::vector<WorkItem> Children;

private:
    const std::string& m_path;
};

void Work(Walk& walk)
{
    CurrentThread::LowerPriority();
    for (;;) {
        std::optional<WorkItem> item = walk.Queue.Pop({});
        if (!item)
            return;
        CountingSink sink(item->AbsolutePath);
        try {
            walk.FileSystem.ListInto(item->AbsolutePath, item->Expected, sink);
        } catch (const FileSystemError&) {
            // counted as listed, like a folder the scan cannot read
        }
        walk.Entries.fetch_add(sink.Entries, std::memory_order_relaxed);
        walk.Directories.fetch_add(1, std::memory_order_relaxed);
        if (!sink.Children.empty()) {
            walk.Pending.fetch_add(static_cast<std::int32_t>(sink.Children.size()));
            walk.Queue.PushRange(std::move(sink.Children));
        }
        if (walk.Pending.fetch_sub(1) == 1)
            walk.Queue.Complete();
    }
}

} // namespace

int main(int argc, char** argv)
{
    long workers = ScanOptions::DefaultWorkerCount();
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--workers" && i + 1 < argc) {
            char* end = nullptr;
            workers = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || workers < 1 || workers > 4096)
                workers = 0;
        } else if (!arg.starts_with("--") && folder.empty()) {
            folder = arg;
        } else {
            workers = 0;
        }
    }
    if (folder.empty() || workers < 1) {
        std::fputs("usage: harkel-floor-walk [--workers N] <folder>\n", stderr);
        return 2;
    }

    try {
        Walk walk;
        const auto start = std::chrono::steady_clock::now();
        walk.Pending = 1;
        walk.Queue.Push(WorkItem{folder, nullptr, std::nullopt, nullptr});
        {
            std::vector<std::jthread> threads;
            for (long i = 0; i < workers; ++i)
                threads.emplace_back([&walk] { Work(walk); });
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("entries=%lld dirs=%lld ms=%lld\n", static_cast<long long>(walk.Entries.load()),
                    static_cast<long long>(walk.Directories.load()),
                    static_cast<long long>(ms.count()));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "harkel-floor-walk: %s\n", e.what());
        return 1;
    }
}
