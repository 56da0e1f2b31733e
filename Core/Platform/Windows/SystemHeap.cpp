#include "Core/Platform/SystemHeap.h"

namespace harkel::core {

// The Windows heap decommits large free blocks by itself.
void SystemHeap::ReturnFreeMemory() {}

// The Windows heap serves big blocks from memory of their own.
void SystemHeap::MapLargeBlocksApart() {}

} // namespace harkel::core
