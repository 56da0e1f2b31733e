#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace harkel::ui {

// The few text forms that many views share.
//
// Thread-safe; they read the current locale (QLocale()) at each call.
class DisplayFormat
{
public:
    // A byte count as the byte formatter writes it: "1.5 KB".
    static QString Bytes(std::int64_t bytes);

    // A count with grouped thousands and no decimals in the current locale ("1,234"), grouped
    // also where the locale's options would leave grouping out.
    static QString Count(std::int64_t count);

    // File-system bytes (a name or path from the size tree or the mount table) for showing.
    // Never turn the result back into a path.
    static QString FileName(const std::string& bytes);
};

} // namespace harkel::ui
