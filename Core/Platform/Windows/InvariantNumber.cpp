/*
 * Parses doubles under a fixed "C" locale, so the process locale cannot change the decimal
 * separator.
 */
#include "Core/Platform/InvariantNumber.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace harkel::core {

double InvariantNumber::ParseDouble(const char* text)
{
    static const _locale_t cLocale = ::_create_locale(LC_ALL, "C");
    return ::_strtod_l(text, nullptr, cLocale);
}

} // namespace harkel::core
