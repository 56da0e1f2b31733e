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

    // From now on every block of LargeBlockBytes or more is mapped from the system for itself and
    // unmapped when freed, whatever the heap has seen before. Call it once, early, before the
    // threads start. Does nothing where the heap already works so.
    static void MapLargeBlocksApart();
    static constexpr int LargeBlockBytes = 1 << 20;
};

} // namespace harkel::core
