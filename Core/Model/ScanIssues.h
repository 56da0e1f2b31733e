#pragma once

#include "Core/Model/ScanIssue.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace harkel::core {

// The issues of one scan or of one directory.
//
// Thread-safe: any number of workers record while others read. Items keep no particular order
// and duplicates are kept. Memory ordering: the permission-denied flag is set by an exchange
// and read with acquire; the bag is guarded by its own mutex.
class ScanIssues
{
public:
    ScanIssues() = default;
    ScanIssues(const ScanIssues&) = delete;
    ScanIssues& operator=(const ScanIssues&) = delete;

    void RecordInaccessible(std::string path, bool permissionDenied);

    std::vector<ScanIssue> Items() const; // a snapshot
    std::int32_t Count() const;
    bool HasPermissionDenied() const;

private:
    mutable std::mutex m_mutex;
    std::vector<ScanIssue> m_items; // guarded by m_mutex
    std::atomic<std::int32_t> m_permissionDenied{0};
};

} // namespace harkel::core
