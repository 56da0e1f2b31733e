#include "Core/Platform/LocalTime.h"

namespace harkel::core {

LocalTime::Fields LocalTime::At(std::time_t when)
{
    Fields fields;
    if (::localtime_s(&fields.Time, &when) != 0)
        return {};
    // The local fields read as if they were UTC, less the moment itself.
    std::tm copy = fields.Time;
    fields.OffsetSeconds = static_cast<long>(::_mkgmtime(&copy) - when);
    return fields;
}

} // namespace harkel::core
