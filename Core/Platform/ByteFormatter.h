#pragma once

#include <cstdint>
#include <string>

namespace harkel::core {

// Byte counts as text: one decimal, units B, KB, MB, GB, TB on base 1024, e.g. "1.5 KB".
//
// Thread-safe. The decimal separator and negative sign come from the current number format: at
// first use the C++ user locale's decimal point and "-"; the UI replaces it with its own locale's
// symbols at start-up so that every view agrees.
class ByteFormatter
{
public:
    struct NumberFormat
    {
        std::string DecimalSeparator = ".";
        std::string NegativeSign = "-";
    };

    static std::string Format(std::int64_t bytes);
    static std::string Format(std::int64_t bytes, const NumberFormat& format);

    static NumberFormat CurrentFormat();
    static void SetCurrentFormat(NumberFormat format);
};

} // namespace harkel::core
