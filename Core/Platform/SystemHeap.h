#pragma once

namespace harkel::core {

// The C library's heap as the system sees it.
class SystemHeap
{
public:
    // Gives the heap's free pages back to the system, so that memory freed after a big piece of
    // work (a list of rows, a replaced size tree) no longer counts against the process. Takes
    // each heap arena's lock in turn while it walks that arena: call it off the UI thread, after
    // a big free, not on every one. Thread-safe; does nothing where the heap returns free memory
    // by itself.
    static void ReturnFreeMemory();

    // Fixes the size from which the heap maps a block from the system for itself (and unmaps it
    // when freed) at LargeBlockBytes, whatever the heap has seen before: by default glibc raises
    // it to the size of each mapped block freed. The heap still serves a request of that size from
    // a free chunk it already holds, when one is large enough; only a request it would have to grow
    // for is mapped apart. Call it once, early, before the threads start. Does nothing with another
    // C library.
    static void MapLargeBlocksApart();
    static constexpr int LargeBlockBytes = 1 << 20;
};

} // namespace harkel::core
