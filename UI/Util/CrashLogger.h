#pragma once

#include <QString>

#include <exception>

namespace harkel::ui {

// The program's crash log: one record per unexpected exception, appended to "crash.log" in the
// "Harkel" folder of the per-user local data folder, with a copy on standard error.
//
// Thread-safe; never throws.
class CrashLogger
{
public:
    // Hooks the process-wide handlers for exceptions nobody caught. Once, at start-up.
    static void Install();

    // Appends one record for the exception; no exception (null) writes nothing at all.
    static void LogFatal(const QString& source, std::exception_ptr error) noexcept;
};

} // namespace harkel::ui
