#include "UI/Util/CrashLogger.h"

#include <cstdio>
#include <stdexcept>

namespace harkel::ui {

// Interim form: writes a short line to standard error until the full log lands.
void CrashLogger::Install() {}

void CrashLogger::LogFatal(const QString& source, std::exception_ptr error) noexcept
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[%s] %s\n", source.toUtf8().constData(), e.what());
    } catch (...) {
        std::fprintf(stderr, "[%s] unknown exception\n", source.toUtf8().constData());
    }
}

} // namespace harkel::ui
