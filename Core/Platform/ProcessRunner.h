#pragma once

#include "Core/Platform/AsyncResult.h"

#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

namespace harkel::core {

// How a child process ended.
struct ProcessExit
{
    int ExitCode = 0;          // the exit status; 128 + the signal number when a signal ended it
    std::string StandardError; // what it wrote to standard error before it exited (capped)

    bool operator==(const ProcessExit&) const = default;
};

// Starts programs directly (looked up on PATH, never through a shell; each argument passed as
// given) with standard input from /dev/null, standard output discarded and standard error
// captured, and reports their end without blocking anybody.
//
// Thread-safe. One Core-owned watcher thread waits for every child: it drains standard error as
// the child writes (a chatty child cannot block on a full pipe), reaps the child when it exits
// and completes its result there, so continuations run on that thread and must be quick. A
// stop request fails the result with OperationCanceled at once but leaves the child running;
// the watcher still reaps it later, so no zombie is left behind. A token stopped before the
// start starts nothing and fails the result the same way. After the child exits, its
// standard error is kept open and drained until every holder (say, an application it launched)
// closes it, so those never die of a broken pipe.
class ProcessRunner
{
public:
    // Throws std::system_error when no process could be started (the program missing or not
    // executable included); the message is the system's reason, e.g. "No such file or
    // directory".
    static AsyncResult<ProcessExit> Start(const std::string& program,
                                          const std::vector<std::string>& arguments,
                                          std::stop_token token = {});

    // Standard error beyond this many bytes is read and dropped.
    static constexpr std::size_t StandardErrorLimit = 64 * 1024;
};

} // namespace harkel::core
