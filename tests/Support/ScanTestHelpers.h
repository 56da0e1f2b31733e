#pragma once

#include "Core/Model/DirectoryNode.h"
#include "Core/Scanning/ScanSession.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace harkel::test {

// Holds threads at a point until the test opens it; the test can wait until some have arrived.
class Gate
{
public:
    void Pass();
    void WaitArrived(int count = 1);
    void Open();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false; // guarded by m_mutex
    int m_arrived = 0;   // guarded by m_mutex
};

// Scan helpers shared by the scan tests.
class ScanTestHelpers
{
public:
    // Runs the session to its end (fails the test after a minute rather than hanging).
    static core::ScanResult Run(core::ScanSession& session, std::stop_token token = {});

    // The subtree as sorted text, one line per directory: path, totals, state, files.
    static std::string Dump(const core::DirectoryNode& node);

    // Every node of the subtree, the node itself first.
    static std::vector<const core::DirectoryNode*> Nodes(const core::DirectoryNode& node);
};

} // namespace harkel::test
