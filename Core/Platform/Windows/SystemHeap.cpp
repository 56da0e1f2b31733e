#include "Core/Platform/SystemHeap.h"

namespace harkel::core {

// The Windows heap decommits large free blocks by itself.
void SystemHeap::ReturnFreeMemory() {}

} // namespace harkel::core
