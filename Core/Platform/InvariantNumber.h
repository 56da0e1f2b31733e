#pragma once

namespace harkel::core {

// Numbers written the same everywhere, whatever the process's locale.
class InvariantNumber
{
public:
    // The decimal number at the start of text, read by strtod in the C locale ("1.5", "-2e3"):
    // an overflow gives infinity, an underflow zero. Thread-safe.
    static double ParseDouble(const char* text);
};

} // namespace harkel::core
