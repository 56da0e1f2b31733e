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
};

} // namespace harkel::core
