/*
 * Parses with a C locale object that is created once, on the first call, and then reused.
 */
#include "Core/Platform/InvariantNumber.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace harkel::core {

double InvariantNumber::ParseDouble(const char* text)
{
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return ::strtod_l(text, nullptr, cLocale);
}

} // namespace harkel::core
