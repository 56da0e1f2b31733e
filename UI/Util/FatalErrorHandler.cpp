/*
 * Passes an otherwise unhandled exception to a replaceable handler, or logs it and ends the
 * process when none is installed.
 */
#include "UI/Util/FatalErrorHandler.h"

#include "UI/Util/CrashLogger.h"

#include <utility>

namespace harkel::ui {
namespace {

FatalErrorHandler::Handler& CurrentHandler()
{
    // Built at first use; empty stands for the default behaviour.
    static FatalErrorHandler::Handler handler;
    return handler;
}

} // namespace

void FatalErrorHandler::Report(const QString& source, std::exception_ptr error) noexcept
{
    if (!error)
        return;
    const Handler& handler = CurrentHandler();
    if (!handler)
        LogAndTerminate(source, error);
    try {
        // A handler that throws is itself fatal. Its own exception is logged then, not the one it
        // was given.
        handler(source, error);
    } catch (...) {
        LogAndTerminate(source, std::current_exception());
    }
}

FatalErrorHandler::Handler FatalErrorHandler::Replace(Handler handler)
{
    return std::exchange(CurrentHandler(), std::move(handler));
}

void FatalErrorHandler::LogAndTerminate(const QString& source, std::exception_ptr error) noexcept
{
    CrashLogger::LogFatal(source, error);
    if (!error)
        std::terminate();
    try {
        std::rethrow_exception(error);
    } catch (...) {
        std::terminate();
    }
}

} // namespace harkel::ui
