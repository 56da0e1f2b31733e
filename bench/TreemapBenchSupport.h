// What the treemap benchmarks share: the view options they take and a scanned plan to lay out.
#pragma once

#include "Core/Model/DirectoryNode.h"
#include "Core/Scanning/PlanFileSystem.h"
#include "Core/Scanning/ScanSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace harkel::bench {

// --plan FILE, --size WxH, --zoom Z (1 to 64), --runs N.
struct ViewOptions
{
    std::string Plan;
    double Width = 1600;
    double Height = 1000;
    double Zoom = 1;
    int Runs = 21;
};

enum class Taken
{
    No,  // not one of these options: argv[i] is the caller's
    Yes, // taken, i moved past its value
    Bad, // one of these, with a missing or bad value
};

inline Taken TakeViewOption(ViewOptions& options, int argc, char** argv, int& i)
{
    const std::string arg = argv[i];
    const bool isView = arg == "--plan" || arg == "--size" || arg == "--zoom" || arg == "--runs";
    if (!isView)
        return Taken::No;
    if (i + 1 >= argc)
        return Taken::Bad;
    const char* value = argv[++i];
    if (arg == "--plan") {
        options.Plan = value;
    } else if (arg == "--size") {
        if (std::sscanf(value, "%lfx%lf", &options.Width, &options.Height) != 2 ||
            options.Width < 1 || options.Height < 1)
            return Taken::Bad;
    } else if (arg == "--zoom") {
        options.Zoom = std::clamp(std::atof(value), 1.0, 64.0);
    } else {
        options.Runs = std::max(1, std::atoi(value));
    }
    return Taken::Yes;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A plan file parsed and scanned to the end; throws what parsing throws.
struct ScannedPlan
{
    std::shared_ptr<const core::PlanFileSystem> FileSystem;
    std::shared_ptr<core::DirectoryNode> Root;
};

inline ScannedPlan ScanPlan(const std::string& path)
{
    ScannedPlan plan;
    plan.FileSystem = core::PlanFileSystem::ParseFile(path);
    core::ScanSession session(plan.FileSystem->Root(), plan.FileSystem);
    plan.Root = session.RunAsync({}).Get().Root;
    return plan;
}

} // namespace harkel::bench
