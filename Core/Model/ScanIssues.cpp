/*
 * Appends each directory that could not be listed to a mutex-guarded list, and keeps a separate
 * atomic flag for denied permission so that question needs neither the lock nor a search.
 */
#include "Core/Model/ScanIssues.h"

namespace harkel::core {

void ScanIssues::RecordInaccessible(std::string path, bool permissionDenied)
{
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back(ScanIssue{std::move(path), permissionDenied
                                                         ? ScanIssueKind::PermissionDenied
                                                         : ScanIssueKind::IoError});
    }
    // Set only after the item is stored, so a reader that sees the flag also finds a
    // permission-denied item in Items().
    if (permissionDenied)
        m_permissionDenied.exchange(1, std::memory_order_acq_rel);
}

std::vector<ScanIssue> ScanIssues::Items() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

std::int32_t ScanIssues::Count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::int32_t>(m_items.size());
}

bool ScanIssues::HasPermissionDenied() const
{
    return m_permissionDenied.load(std::memory_order_acquire) == 1;
}

} // namespace harkel::core
