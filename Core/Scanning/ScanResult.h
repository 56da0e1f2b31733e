#pragma once

#include "Core/Model/DirectoryNode.h"
#include "Core/Model/ScanState.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace harkel::core {

// How a scan ended. A value; Root compares by identity.
struct ScanResult
{
    std::shared_ptr<DirectoryNode> Root;
    ScanState FinalState = ScanState::Complete;  // Complete or Cancelled
    std::chrono::nanoseconds Duration{0};        // monotonic wall time of the run
    std::int32_t InaccessibleDirectoryCount = 0; // the session's issue count at the end
    bool ContainsPermissionDenied = false;

    bool operator==(const ScanResult&) const = default;
};

} // namespace harkel::core
