/*
 * Lets a test hold threads at a chosen point, and turns a scan and its tree into values a test can
 * compare. The gate's state is read and changed under its mutex, and one condition variable serves
 * both the held threads and the test waiting for them. The text form gets its nodes from the list
 * function and sorts them.
 */
#include "Support/ScanTestHelpers.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace harkel::test {

void Gate::Pass()
{
    std::unique_lock lock(m_mutex);
    ++m_arrived;
    // Held threads and the waiting test share this variable, so waking just one could pick the
    // wrong sleeper.
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_open; });
}

void Gate::WaitArrived(int count)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_arrived >= count; });
}

void Gate::Open()
{
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
}

core::ScanResult ScanTestHelpers::Run(core::ScanSession& session, std::stop_token token)
{
    auto result = session.RunAsync(std::move(token));
    if (!result.WaitFor(std::chrono::minutes(1)))
        throw std::runtime_error("the scan did not end within a minute");
    return result.Get();
}

std::string ScanTestHelpers::Dump(const core::DirectoryNode& node)
{
    std::vector<std::string> lines;
    for (const core::DirectoryNode* n : Nodes(node)) {
        std::string line = n->FullPath() + " bytes=" + std::to_string(n->TotalBytes()) +
                           " items=" + std::to_string(n->TotalItems()) + " " +
                           core::ToString(n->State());
        std::vector<std::string> files;
        for (const core::FileEntry& f : n->Files())
            files.push_back(f.Name + ":" + std::to_string(f.SizeBytes));
        std::sort(files.begin(), files.end());
        for (const std::string& f : files)
            line += " " + f;
        lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::vector<const core::DirectoryNode*> ScanTestHelpers::Nodes(const core::DirectoryNode& node)
{
    std::vector<const core::DirectoryNode*> nodes{&node};
    // Indexed because push_back may reallocate the vector and invalidate iterators; appended
    // children are visited in turn, level by level.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (const core::DirectoryNode* child : nodes[i]->Subdirectories())
            nodes.push_back(child);
    }
    return nodes;
}

} // namespace harkel::test
