#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace harkel::ui {

// Where an exception goes that nothing may handle any more: one that escaped a command's
// operation, a timer callback or a slot. Qt cannot let an exception cross its event loop, so the
// catcher hands it here. The default handler logs it with CrashLogger::LogFatal under the
// source given, then ends the process through std::terminate with the exception current, so the
// process-wide terminate handler sees (and logs) it too.
//
// UI thread only. Tests replace the handler to observe a failure without dying.
class FatalErrorHandler
{
public:
    using Handler = std::function<void(const QString& source, std::exception_ptr error)>;

    // The source for an exception that escaped the event loop's work (a command's operation, a
    // timer callback): the crash log names the place where it ends the program.
    static QString MainLoopSource() { return QStringLiteral("Program.Main"); }

    // Hands the error to the current handler. Nothing happens for a null error.
    static void Report(const QString& source, std::exception_ptr error) noexcept;

    // Installs a handler (an empty one restores the default) and returns the previous one.
    static Handler Replace(Handler handler);

    [[noreturn]] static void LogAndTerminate(const QString& source,
                                             std::exception_ptr error) noexcept;
};

} // namespace harkel::ui
