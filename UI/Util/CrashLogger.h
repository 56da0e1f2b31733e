#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <exception>

namespace harkel::ui {

// The program's crash log: one record per unexpected exception, appended to "crash.log" in the
// folder "Harkel" of the per-user local data folder ("Harkel/crash.log" under the working
// directory when that folder does not exist), with a copy on standard error. A record:
//
//     ========================================
//     [2025-01-31T14:05:09.1234567+01:00] TreemapControl.KickOffLayout
//     ========================================
//     Example::OuterError: outer text
//     --- inner ---
//       Example::InnerError: inner text
//     <empty line>
//
// Inner exceptions are the std::nested_exception chain, or every inner exception of an
// AggregateException ("--- aggregate inner ---"), two more spaces per level. The type name is
// the demangled name of the exception's dynamic type. C++ exceptions carry no stack trace, so
// records have none.
//
// The file only grows. Every append takes one lock of the logger's own, so records never
// interleave in the file; their copies on standard error may. Thread-safe; nothing here throws.
class CrashLogger
{
public:
    // Once, at start-up, on the main thread: a terminate handler that logs the exception nobody
    // caught as "AppDomain.UnhandledException" before the process ends, and handlers for SIGSEGV,
    // SIGBUS, SIGFPE, SIGILL and SIGABRT that append a short "Process.FatalSignal" record with
    // async-signal-safe calls only, then let the signal take its default course. Its time is local
    // time with the offset from UTC taken here and again at every record written by LogFatal.
    // Later calls do nothing.
    static void Install();

    // Appends one record for the exception; no exception (null) writes nothing at all. Any
    // failure is swallowed: when the file cannot be written, standard error gets nothing either.
    static void LogFatal(const QString& source, std::exception_ptr error) noexcept;

    // For fire-and-forget asynchronous work: call it with the failure that nobody awaited or
    // read, instead of dropping it. Logs "TaskScheduler.UnobservedTaskException" with the failure
    // wrapped in an AggregateException (an AggregateException is logged as it is).
    static void LogUnobserved(std::exception_ptr error) noexcept;

    // Where records go.
    static QString LogPath();

    // Sends records elsewhere (tests, tools). Call it before Install and before any other thread
    // may log: the path is not guarded.
    static void SetLogPath(const QString& path);

    // The text of one record, the empty line that closes it included; the time is written as
    // local time with its offset from UTC.
    static QByteArray FormatRecord(const QString& source, std::exception_ptr error,
                                   std::chrono::system_clock::time_point when);

private:
    static void WriteException(QByteArray& record, std::exception_ptr error, int depth);
};

} // namespace harkel::ui
