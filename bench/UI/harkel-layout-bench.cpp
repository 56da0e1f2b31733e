// Times the treemap layout of a large tree: lays the root (or one directory) out repeatedly and
// prints the number of tiles and the median time, or with --dump one line per tile.
//
//   harkel-layout-bench [--plan FILE] [--size WxH] [--zoom Z] [--free BYTES] [--padding P]
//                       [--dir PATH] [--runs N] [--dump]
//
// --plan scans the plan file (see harkel-make-plan) with a scan session and lays out its root.
// Without it the tree comes from a deterministic generator: 2,000,000 files, directories up to 12
// levels deep with 1 to thousands of children, and one directory of 200,000 files
// ("var/cache/bulk").
// --dir lays out the directory at that path below the root instead; --zoom zooms about the
// centre of the view.
#include "TreemapBenchSupport.h"
#include "UI/Treemap/Squarify.h"
#include "UI/Treemap/TreemapViewport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using harkel::core::DirectoryNode;
using harkel::core::FileEntry;
using harkel::ui::Squarify;
using harkel::ui::TreemapTileList;
using harkel::ui::TreemapViewport;

namespace {

constexpr const char* Usage =
    "Usage: harkel-layout-bench [--plan FILE] [--size WxH] [--zoom Z] [--free BYTES]\n"
    "                           [--padding P] [--dir PATH] [--runs N] [--dump]\n";

struct Options
{
    harkel::bench::ViewOptions view;
    std::int64_t freeBytes = 0;
    double padding = 4;
    std::string dir; // relative to the root, "/"-separated
    bool dump = false;
};

// Returns nothing for an unknown option or a missing value, and main then prints the usage.
// Numbers go through atoll and atof, so text that is not a number counts as 0.
std::optional<Options> Parse(int argc, char** argv)
{
    using harkel::bench::Taken;
    Options options;
    for (int i = 1; i < argc; ++i) {
        // The shared view options get the first try. On Yes, i already stands on the option's
        // value, so the loop's own step moves to the next option.
        const Taken taken = harkel::bench::TakeViewOption(options.view, argc, argv, i);
        if (taken == Taken::Bad)
            return std::nullopt;
        if (taken == Taken::Yes)
            continue;
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--dump") {
            options.dump = true;
        } else if (arg == "--free" && hasValue) {
            options.freeBytes = std::atoll(argv[++i]);
        } else if (arg == "--padding" && hasValue) {
            options.padding = std::atof(argv[++i]);
        } else if (arg == "--dir" && hasValue) {
            options.dir = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// splitmix64: small, fast and the same everywhere.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    // Only the counter is stored; the mixing works on a copy. Unsigned wrap-around is part of the
    // method, and equal seeds give equal sequences.
    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uses the top 53 bits, as many as a double holds exactly, so the result lies in [0, 1): 0 can
    // occur, 1 cannot.
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    std::int64_t Between(std::int64_t low, std::int64_t high) // inclusive
    {
        // Needs low <= high. Between(0, 30) takes the remainder by 31, which gives 0 to 30.
        return low + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }

private:
    std::uint64_t m_state;
};

// Builds the tree by dividing a budget of files from the root down. All draws come from one random
// stream, so adding, removing or reordering a single draw changes everything generated after it.
class TreeGenerator
{
public:
    static constexpr std::int64_t TotalFiles = 2'000'000;
    static constexpr std::int64_t BulkFiles = 200'000;
    static constexpr int MaxDepth = 12;

    std::shared_ptr<DirectoryNode> Build()
    {
        auto root = std::make_shared<DirectoryNode>("/bench", nullptr);
        DirectoryNode* cache = root->GetOrAddSubdirectory("var")->GetOrAddSubdirectory("cache");
        AddFiles(*cache->GetOrAddSubdirectory("bulk"), BulkFiles);
        // The bulk files are part of the total, so 1,800,000 remain to be spread here.
        Fill(*root, 0, TotalFiles - BulkFiles);
        return root;
    }

    std::int64_t Directories() const { return m_directories; }

private:
    // Mostly small files, some large, a few huge; allocated sizes (multiples of 4 KiB), a few
    // empty ones.
    std::int64_t FileSize()
    {
        // The first draw picks a band and the second a place in it: 2% empty, 70% small, 25%
        // medium and 3% large. Drawing the exponent rather than the size makes each doubling
        // within a band equally likely.
        const double u = m_random.Unit();
        if (u < 0.02)
            return 0;
        const double exponent = u < 0.72   ? 12 + m_random.Unit() * 4  // 4 KiB .. 64 KiB
                                : u < 0.97 ? 16 + m_random.Unit() * 8  // .. 16 MiB
                                           : 24 + m_random.Unit() * 8; // .. 4 GiB
        const auto bytes = static_cast<std::int64_t>(std::exp2(exponent));
        // Rounds up to whole 4 KiB blocks: 5000 becomes 9095 / 4096 = 2 blocks, or 8192, while
        // 4096 stays as it is.
        return (bytes + 4095) / 4096 * 4096;
    }

    // Adds the files in one batch, then reports their total bytes and the number that are not
    // empty. The index in the name keeps names unique within the directory.
    void AddFiles(DirectoryNode& dir, std::int64_t count)
    {
        std::vector<FileEntry> files;
        files.reserve(static_cast<std::size_t>(count));
        std::int64_t bytes = 0;
        std::int64_t counted = 0;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t size = FileSize();
            char name[32];
            std::snprintf(name, sizeof name, "f%07lld.%s", static_cast<long long>(i),
                          i % 3 == 0 ? "dat" : "txt");
            files.push_back(FileEntry{name, size, 1'600'000'000LL * 10'000'000 + i});
            bytes += size;
            counted += size > 0 ? 1 : 0;
        }
        dir.AddFiles(std::move(files));
        dir.Accumulate(bytes, counted);
    }

    // 60% of draws give 1 to 8, 33% give 8 to 40 and 7% give 40 to 3000. Fill lowers the result
    // when few files are left.
    std::int64_t FanOut()
    {
        const double u = m_random.Unit();
        if (u < 0.6)
            return m_random.Between(1, 8);
        if (u < 0.93)
            return m_random.Between(8, 40);
        return m_random.Between(40, 3000);
    }

    // 70% of draws give 0 to 30, 26% give 30 to 300 and 4% give 300 to 5000. A 0 leaves a
    // directory with subdirectories only.
    std::int64_t FilesHere()
    {
        const double u = m_random.Unit();
        if (u < 0.7)
            return m_random.Between(0, 30);
        if (u < 0.96)
            return m_random.Between(30, 300);
        return m_random.Between(300, 5000);
    }

    // Places exactly budget files in this directory and those below it. A budget of 0 is allowed
    // and makes an empty directory.
    void Fill(DirectoryNode& dir, int depth, std::int64_t budget)
    {
        ++m_directories;
        // At the depth limit, or with fewer than 4 files left, everything goes here; this is what
        // ends the recursion without losing files.
        const std::int64_t here =
            depth == MaxDepth || budget < 4 ? budget : std::min(budget, FilesHere());
        AddFiles(dir, here);
        budget -= here;
        if (budget == 0)
            return;

        // Allows one child per three remaining files, so 90 files have at most 30 children. The
        // lower bound of 1 matters for a budget of 1 or 2, where the division gives 0 and the
        // files would have no place to go.
        const std::int64_t fan = std::min(FanOut(), std::max<std::int64_t>(1, budget / 3));
        // Heavy-tailed shares: a few children get most of the files.
        std::vector<double> weights(static_cast<std::size_t>(fan));
        double sum = 0;
        for (double& weight : weights) {
            // A draw of 0.5 weighs about 2.3 and one of 0.01 about 250. The small addend keeps a
            // draw of 0 from giving an infinite weight.
            weight = std::pow(m_random.Unit() + 1e-9, -1.2);
            sum += weight;
        }
        std::vector<std::string> names;
        names.reserve(weights.size());
        for (std::int64_t i = 0; i < fan; ++i)
            names.push_back("dir" + std::to_string(depth) + "-" + std::to_string(i));
        // The loop below pairs children[i] with weights[i], so there must not be more nodes than
        // names.
        const std::vector<DirectoryNode*> children = dir.GetOrAddSubdirectories(std::move(names));
        std::int64_t given = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            // Shares are rounded down and the last child takes what is left: 10 files over three
            // equal weights give 3, 3 and 4. The min keeps floating-point error from handing out
            // more than remains.
            const std::int64_t share =
                i + 1 == children.size()
                    ? budget - given
                    : std::min(budget - given, static_cast<std::int64_t>(
                                                   static_cast<double>(budget) * weights[i] / sum));
            given += share;
            Fill(*children[i], depth + 1, share);
        }
    }

    Random m_random{20240601};
    std::int64_t m_directories = 0;
};

// Walks down one path component at a time and returns null as soon as one is not found. Empty
// components are skipped, so "/var//cache/" means "var/cache" and an empty path gives the root
// itself.
DirectoryNode* FindDirectory(DirectoryNode& root, const std::string& path)
{
    DirectoryNode* node = &root;
    std::size_t start = 0;
    while (node && start < path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start)
            node = node->FindSubdirectory(std::string_view(path).substr(start, end - start));
        start = end + 1;
    }
    return node;
}

// Keeps the fraction, which a cast to whole milliseconds would cut off; a fast layout would then
// show as 0.
double Milliseconds(std::chrono::steady_clock::duration elapsed)
{
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> parsed = Parse(argc, argv);
    if (!parsed) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const Options& options = *parsed;
    const harkel::bench::ViewOptions& view = options.view;

    const auto buildStart = std::chrono::steady_clock::now();
    std::shared_ptr<DirectoryNode> tree;
    if (view.Plan.empty()) {
        TreeGenerator generator;
        tree = generator.Build();
        std::fprintf(stderr, "generated tree: %lld files, %lld directories, %.0f ms\n",
                     static_cast<long long>(tree->TotalItems()),
                     static_cast<long long>(generator.Directories()),
                     Milliseconds(std::chrono::steady_clock::now() - buildStart));
    } else {
        try {
            // Only the root is kept; the other half of the result, the plan's file system, is
            // released here.
            tree = harkel::bench::ScanPlan(view.Plan).Root;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", view.Plan.c_str(), error.what());
            return 1;
        }
        std::fprintf(stderr, "scanned plan: %lld files, %.0f ms\n",
                     static_cast<long long>(tree->TotalItems()),
                     Milliseconds(std::chrono::steady_clock::now() - buildStart));
    }

    DirectoryNode* target = FindDirectory(*tree, options.dir);
    if (!target) {
        std::fprintf(stderr, "no directory '%s'\n", options.dir.c_str());
        return 1;
    }
    // Points at the target but shares ownership with the tree: the whole tree stays alive, and the
    // node is not deleted a second time through a pointer of its own.
    const std::shared_ptr<DirectoryNode> root(tree, target);

    TreemapViewport viewport;
    viewport.SetViewSize(view.Width, view.Height);
    viewport.ZoomAt(QPointF(view.Width / 2, view.Height / 2), view.Zoom);
    // The bounds keep the unzoomed view size; the zoom reaches the layout through the visible
    // rectangle and the factor.
    const QRectF bounds(0, 0, view.Width, view.Height);
    const QRectF visible = viewport.VisibleWorldRect(view.Width, view.Height);
    auto layOut = [&] {
        return Squarify::Layout(root, options.freeBytes, bounds, visible, viewport.Zoom(),
                                options.padding);
    };

    if (options.dump) {
        // Lays out once, untimed. The name is printed last because it may contain spaces.
        for (const auto& tile : layOut()) {
            std::printf("%s %.6f %.6f %.6f %.6f %d %lld %s\n", TileKindName(tile.Kind),
                        tile.Bounds.x(), tile.Bounds.y(), tile.Bounds.width(), tile.Bounds.height(),
                        tile.Depth, static_cast<long long>(tile.SizeBytes),
                        tile.Name.toUtf8().constData());
        }
        return 0;
    }

    std::size_t tiles = layOut().size(); // warm-up
    std::vector<double> times;
    for (int run = 0; run < view.Runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // The clock is read while the result still exists, so freeing the tiles is not part of the
        // measured time.
        const TreemapTileList result = layOut();
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        tiles = result.size();
    }
    // With the default 21 runs the median is the 11th smallest time, so a single slow run hardly
    // moves it.
    std::printf("tiles=%zu ms=%.2f\n", tiles, harkel::bench::Median(times));
    return 0;
}
