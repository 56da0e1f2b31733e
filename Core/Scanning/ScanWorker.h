#pragma once

#include "Core/Model/TreeArena.h"

#include <stop_token>

namespace harkel::core {

struct ScanContext;
struct WorkItem;

// Lists the directories of one scan: takes work items from the queue, fills their nodes (files,
// totals, state, issues) and queues the subdirectories to follow.
//
// Thread contract: one instance serves every worker thread of a session and holds only a
// reference to the scan's context, which never changes. A node's files, subdirectories, state
// and issues are written only by the worker that lists it; totals go up through
// DirectoryNode::Accumulate, once per directory.
class ScanWorker
{
public:
    explicit ScanWorker(ScanContext& context) : m_context(context) {}

    // Takes and processes items until the queue is completed and empty. Throws OperationCanceled
    // when the token is stopped (at the next wait or before the next item; a directory being
    // listed is finished first). Any other error of Process ends it, after the item's counts
    // were released.
    void Run(std::stop_token token);

    // What a worker thread keeps from listing to listing, so that a listing allocates nothing
    // once its vectors have grown. Owned by Run's frame rather than thread_local: with MinGW's
    // threads, the storage of a thread_local object is freed before its destructor runs when
    // the thread ends.
    struct Scratch;

    // Lists one directory into its node, storing through the cursor (this thread's, of the
    // scan's tree). Only the listing's own failures are caught: they become issues and an Error
    // node.
    void Process(const WorkItem& item, TreeArena::Cursor& cursor, Scratch& scratch);

private:
    void QueueSubdirectories(const WorkItem& item, TreeArena::Cursor& cursor, Scratch& scratch);

    ScanContext& m_context;
};

} // namespace harkel::core
