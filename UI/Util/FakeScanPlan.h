#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

namespace harkel::core {
class PlanFileSystem;
}

namespace harkel::ui {

// Reads the plan file that the test options name into the plan file system the first scan
// shows.
//
// The plan comes from outside: it is read only when it is a regular file of at most MaxBytes,
// opened once (a FIFO renamed into its place never blocks the open) and streamed from that one
// descriptor (RegularFile). Stateless; any thread. Blocks for the read: run it on the pool.
class FakeScanPlan
{
public:
    // A plan of far more lines than any test needs; anything larger is not read.
    static constexpr std::int64_t MaxBytes = std::int64_t{16} << 30;

    // The plan, or the failure's message: "Could not open '<path>': <reason>.", "'<path>' is
    // not a regular file.", "'<path>' is too large for a plan file." or the reader's own.
    struct Reading
    {
        std::shared_ptr<const core::PlanFileSystem> Plan;
        QString Error;
    };

    static Reading Read(const std::string& path);
};

} // namespace harkel::ui
