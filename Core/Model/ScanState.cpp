/*
 * Turns a scan state into a string literal, which callers must not free.
 */
#include "Core/Model/ScanState.h"

namespace harkel::core {

const char* ToString(ScanState state)
{
    switch (state) {
    case ScanState::Pending:
        return "Pending";
    case ScanState::Scanning:
        return "Scanning";
    case ScanState::Complete:
        return "Complete";
    case ScanState::Cancelled:
        return "Cancelled";
    case ScanState::Error:
        return "Error";
    }
    // Reached when the value matches none of the cases.
    return "Unknown";
}

} // namespace harkel::core
