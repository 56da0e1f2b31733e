// Scans one folder with a ScanSession and prints one summary line:
//   files=<root items> bytes=<root bytes> dirs=<nodes> issues=<issues> state=<final> ms=<duration>
//
//   harkel-scan-bench [--workers N] [--follow-symlinks] [--no-cross-fs] <folder>
//   harkel-scan-bench [--workers N] --plan <plan file>
//
// With --plan the plan file is read and parsed first, then its synthetic tree is scanned; the
// line ends with parse_ms=<parse time>. A malformed plan prints the format error's message alone
// (on standard error) and exits with status 1.
//
// Build in Release (see bench/README.md) and compare with du and gdu on the same warm tree.
#include "Core/Platform/VolumeIdResolver.h"
#include "Core/Scanning/PlanFileSystem.h"
#include "Core/Scanning/RealFileSystem.h"
#include "Core/Scanning/ScanSession.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace harkel::core;

namespace {

constexpr const char* Usage =
    "usage: harkel-scan-bench [--workers N] [--follow-symlinks] [--no-cross-fs] <folder>\n"
    "       harkel-scan-bench [--workers N] --plan <plan file>\n";

struct BenchArguments
{
    ScanOptions Options;
    std::string Folder;
    std::string Plan;
};

// The arguments, or nothing after printing why they are wrong. Options may stand anywhere.
std::optional<BenchArguments> ParseArguments(int argc, char** argv)
{
    BenchArguments parsed;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--workers" && i + 1 < argc) {
            char* end = nullptr;
            const long count = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || count < 1 || count > 4096) {
                std::fprintf(stderr, "--workers needs a count from 1 to 4096\n");
                return std::nullopt;
            }
            parsed.Options.WorkerCount = static_cast<std::int32_t>(count);
        } else if (arg == "--follow-symlinks") {
            parsed.Options.FollowSymlinks = true;
        } else if (arg == "--no-cross-fs") {
            parsed.Options.CrossFilesystemBoundaries = false;
        } else if (arg == "--plan" && i + 1 < argc && parsed.Plan.empty()) {
            parsed.Plan = argv[++i];
        } else if (!arg.starts_with("--") && parsed.Folder.empty()) {
            parsed.Folder = arg;
        } else {
            std::fputs(Usage, stderr);
            return std::nullopt;
        }
    }
    if (parsed.Folder.empty() == parsed.Plan.empty()) { // one or the other
        std::fputs(Usage, stderr);
        return std::nullopt;
    }
    return parsed;
}

std::int64_t CountNodes(const DirectoryNode& root)
{
    std::int64_t count = 0;
    std::vector<const DirectoryNode*> pending{&root};
    while (!pending.empty()) {
        const DirectoryNode* node = pending.back();
        pending.pop_back();
        ++count;
        for (const DirectoryNode* child : node->Subdirectories())
            pending.push_back(child);
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<BenchArguments> arguments = ParseArguments(argc, argv);
    if (!arguments)
        return 2;
    try {
        std::shared_ptr<const IFileSystem> fileSystem;
        std::string root = arguments->Folder;
        std::optional<std::int64_t> rootVolume;
        std::string parseTime;
        if (!arguments->Plan.empty()) {
            const auto start = std::chrono::steady_clock::now();
            std::shared_ptr<const PlanFileSystem> plan;
            try {
                plan = PlanFileSystem::ParseFile(arguments->Plan);
            } catch (const PlanFormatError& e) {
                std::fprintf(stderr, "%s\n", e.what());
                return 1;
            }
            const auto parsed = std::chrono::steady_clock::now() - start;
            parseTime = " parse_ms=" +
                        std::to_string(
                            std::chrono::duration_cast<std::chrono::milliseconds>(parsed).count());
            root = plan->Root();
            fileSystem = std::move(plan);
        } else {
            fileSystem = std::make_shared<RealFileSystem>();
            rootVolume = VolumeIdResolver::Resolve(root);
        }

        ScanSession session(root, std::move(fileSystem), arguments->Options, rootVolume);
        const ScanResult result = session.RunAsync({}).Get();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(result.Duration);
        std::printf("files=%lld bytes=%lld dirs=%lld issues=%d state=%s ms=%lld%s\n",
                    static_cast<long long>(result.Root->TotalItems()),
                    static_cast<long long>(result.Root->TotalBytes()),
                    static_cast<long long>(CountNodes(*result.Root)),
                    static_cast<int>(session.Issues().Count()), ToString(result.FinalState),
                    static_cast<long long>(ms.count()), parseTime.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "harkel-scan-bench: %s\n", e.what());
        return 1;
    }
}
