/*
 * Splits a time into local calendar fields and the offset from UTC; a failed conversion gives
 * default fields.
 */
#include "Core/Platform/LocalTime.h"

namespace harkel::core {

LocalTime::Fields LocalTime::At(std::time_t when)
{
    Fields fields;
    if (!::localtime_r(&when, &fields.Time))
        return {};
    fields.OffsetSeconds = fields.Time.tm_gmtoff;
    return fields;
}

} // namespace harkel::core
