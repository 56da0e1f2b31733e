#pragma once

#include <cstdint>
#include <string>

namespace harkel::core {

enum class ScanIssueKind : std::int32_t
{
    PermissionDenied = 0,
    IoError = 1,
};

// A directory the scan could not list. Path holds the path's bytes as the scan used them.
struct ScanIssue
{
    std::string Path;
    ScanIssueKind Kind = ScanIssueKind::IoError;

    bool operator==(const ScanIssue&) const = default;
};

} // namespace harkel::core
