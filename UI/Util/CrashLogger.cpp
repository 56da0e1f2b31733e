#include "UI/Util/CrashLogger.h"

#include "Core/Platform/AppendOnlyFile.h"
#include "Core/Platform/LocalTime.h"
#include "UI/Util/AggregateException.h"
#include "UI/Util/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace harkel::ui {
namespace {

constexpr char Rule[] = "========================================\n"; // 40 '='

struct FatalSignal
{
    int Number;
    const char* Line; // the record's line in place of an exception's type and message
};

constexpr FatalSignal FatalSignals[] = {
    {SIGSEGV, "SIGSEGV: Segmentation fault"},
    {SIGBUS, "SIGBUS: Bus error"},
    {SIGFPE, "SIGFPE: Floating-point exception"},
    {SIGILL, "SIGILL: Illegal instruction"},
    {SIGABRT, "SIGABRT: Aborted"},
};

// Where records go. Made on first use and never destroyed, so that a record can still be
// written while static objects are being destroyed at exit.
struct LogState
{
    QString Path;
    std::mutex AppendLock; // guards the append to the file only

    // Copies for the signal handler, which can neither allocate nor call Qt: the file, its
    // folder and the line that follows a record's copy on standard error. Empty when too long.
    char SignalFile[PATH_MAX] = {};
    char SignalFolder[PATH_MAX] = {};
    char SignalTrailer[PATH_MAX + 32] = {};
};

void CopyForSignals(char* buffer, size_t capacity, const QByteArray& bytes)
{
    const auto size = static_cast<size_t>(bytes.size());
    if (size >= capacity || bytes.contains('\0')) {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, bytes.constData(), size);
    buffer[size] = '\0';
}

QByteArray Trailer(const QString& path)
{
    return "(crash log: " + path.toUtf8() + ")\n";
}

void SetPath(LogState& state, const QString& path)
{
    state.Path = path;
    CopyForSignals(state.SignalFile, sizeof state.SignalFile, QFile::encodeName(path));
    CopyForSignals(state.SignalFolder, sizeof state.SignalFolder,
                   QFile::encodeName(QFileInfo(path).path()));
    CopyForSignals(state.SignalTrailer, sizeof state.SignalTrailer, Trailer(path));
}

LogState& State()
{
    static LogState* const state = [] {
        auto* created = new LogState;
        SetPath(*created, UserFolders::PathBelow(UserFolders::LocalDataFolder(),
                                                 QStringLiteral("Harkel/crash.log")));
        return created;
    }();
    return *state;
}

// A fixed buffer that text is appended to without allocating; what does not fit is cut off.
// Async-signal-safe.
class FixedText
{
public:
    void Append(const char* text)
    {
        while (*text && m_size < sizeof m_data)
            m_data[m_size++] = *text++;
    }
    void AppendDigits(long long value, int width)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && count < static_cast<int>(sizeof digits));
        for (int pad = count; pad < width && m_size < sizeof m_data; ++pad)
            m_data[m_size++] = '0';
        while (count > 0 && m_size < sizeof m_data)
            m_data[m_size++] = digits[--count];
    }
    const char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    char m_data[1024];
    size_t m_size = 0;
};

// YYYY-MM-DDThh:mm:ss.fffffff+hh:mm, with seven digits of the second (100 ns ticks).
void AppendTimestamp(FixedText& text, const std::tm& fields, long long ticks, long offsetSeconds)
{
    text.AppendDigits(fields.tm_year + 1900LL, 4);
    text.Append("-");
    text.AppendDigits(fields.tm_mon + 1, 2);
    text.Append("-");
    text.AppendDigits(fields.tm_mday, 2);
    text.Append("T");
    text.AppendDigits(fields.tm_hour, 2);
    text.Append(":");
    text.AppendDigits(fields.tm_min, 2);
    text.Append(":");
    text.AppendDigits(fields.tm_sec, 2);
    text.Append(".");
    text.AppendDigits(ticks, 7);
    const long offsetMinutes = offsetSeconds / 60;
    text.Append(offsetMinutes < 0 ? "-" : "+");
    text.AppendDigits(std::labs(offsetMinutes) / 60, 2);
    text.Append(":");
    text.AppendDigits(std::labs(offsetMinutes) % 60, 2);
}

using Ticks = std::chrono::duration<long long, std::ratio<1, 10'000'000>>;

using core::AppendOnlyFile;

// ---- fatal signals ---------------------------------------------------------------------------

std::atomic<LogState*> g_signalState{nullptr};
std::atomic_flag g_signalRecordWritten = ATOMIC_FLAG_INIT;
std::terminate_handler g_previousTerminate = nullptr;

void ResetToDefault(int number)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
}

// The local offset from UTC in seconds, for records written from a signal handler, which cannot
// look time zones up. Taken at Install and again whenever a record is written normally, so a
// change of offset (daylight saving time) since then is missed until the next record.
std::atomic<long> g_localOffsetSeconds{0};
static_assert(std::atomic<long>::is_always_lock_free, "read in a signal handler");

long LocalOffsetSeconds(std::time_t when)
{
    return core::LocalTime::At(when).OffsetSeconds;
}

// Only async-signal-safe calls from here on: the local time is the UTC time moved by the offset
// taken ahead, turned into fields by plain arithmetic.
void WriteSignalRecord(const LogState& state, const char* line)
{
    FixedText record;
    record.Append(Rule);
    record.Append("[");
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long offset = g_localOffsetSeconds.load(std::memory_order_relaxed);
    const std::chrono::sys_seconds seconds{std::chrono::seconds{now.tv_sec + offset}};
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{seconds - day};
    std::tm fields = {};
    fields.tm_year = static_cast<int>(date.year()) - 1900;
    fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    fields.tm_hour = static_cast<int>(time.hours().count());
    fields.tm_min = static_cast<int>(time.minutes().count());
    fields.tm_sec = static_cast<int>(time.seconds().count());
    AppendTimestamp(record, fields, now.tv_nsec / 100, offset);
    record.Append("] Process.FatalSignal\n");
    record.Append(Rule);
    record.Append(line);
    record.Append("\n\n");

    if (state.SignalFile[0] == '\0')
        return;
    if (state.SignalFolder[0] != '\0')
        AppendOnlyFile::MakeFolders(state.SignalFolder);
    // No lock here: a lock cannot be taken in a signal handler. One O_APPEND write of a short
    // record does not interleave with other appends.
    const int fd = AppendOnlyFile::OpenForAppend(state.SignalFile);
    if (fd < 0)
        return;
    const bool written = AppendOnlyFile::WriteAll(fd, record.Data(), record.Size());
    AppendOnlyFile::Close(fd);
    if (!written)
        return;
    constexpr int StandardError = AppendOnlyFile::StandardError;
    AppendOnlyFile::WriteAll(StandardError, record.Data(), record.Size());
    AppendOnlyFile::WriteAll(StandardError, "\n", 1);
    AppendOnlyFile::WriteAll(StandardError, state.SignalTrailer, std::strlen(state.SignalTrailer));
}

void OnFatalSignal(int number)
{
    const int savedErrno = errno;
    const LogState* state = g_signalState.load(std::memory_order_acquire);
    // One record per process: a second fault while writing, or on another thread, just ends it.
    if (state && !g_signalRecordWritten.test_and_set()) {
        for (const FatalSignal& fatal : FatalSignals)
            if (fatal.Number == number)
                WriteSignalRecord(*state, fatal.Line);
    }
    ResetToDefault(number);
    errno = savedErrno;
    // Delivered with the default action (the end of the process) once this handler returns; a
    // fault that recurs on return gets the default action as well.
    ::raise(number);
}

// A handler for SIGSEGV from a stack overflow needs a stack of its own. Only the thread that
// installs gets one; a thread that already has one keeps it.
void EnsureAlternateSignalStack()
{
    stack_t current = {};
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    static char memory[64 * 1024];
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = sizeof memory;
    ::sigaltstack(&stack, nullptr);
}

[[noreturn]] void OnTerminate()
{
    CrashLogger::LogFatal(QStringLiteral("AppDomain.UnhandledException"), std::current_exception());
    // The abort that follows ends the same crash; it needs no record of its own.
    ResetToDefault(SIGABRT);
    if (g_previousTerminate)
        g_previousTerminate(); // the library's own report on standard error, then abort
    std::abort();
}

// ---- records ---------------------------------------------------------------------------------

// The demangled name of the exception being handled right now.
std::string CurrentExceptionTypeName()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return "unknown";
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type->name();
    // std::throw_with_nested throws a library type derived from the given one: name the latter.
    constexpr std::string_view Wrapper = "std::_Nested_exception<";
    if (name.starts_with(Wrapper) && name.ends_with('>')) {
        name = name.substr(Wrapper.size(), name.size() - Wrapper.size() - 1);
        constexpr std::string_view Const = " const"; // given a const object, it wraps "T const"
        if (name.ends_with(Const))
            name.resize(name.size() - Const.size());
    }
    return name;
}

bool AppendToFile(LogState& state, const QByteArray& record)
{
    const QByteArray file = QFile::encodeName(state.Path);
    const std::lock_guard lock(state.AppendLock);
    const int fd = AppendOnlyFile::OpenForAppend(file.constData());
    if (fd < 0)
        return false;
    const bool written =
        AppendOnlyFile::WriteAll(fd, record.constData(), static_cast<size_t>(record.size()));
    return AppendOnlyFile::Close(fd) && written;
}

std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

void CrashLogger::Install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_localOffsetSeconds.store(LocalOffsetSeconds(std::time(nullptr)),
                                   std::memory_order_relaxed);
        g_signalState.store(&State(), std::memory_order_release);
        g_previousTerminate = std::set_terminate(OnTerminate);
        EnsureAlternateSignalStack();
        struct sigaction action = {};
        action.sa_handler = OnFatalSignal;
        sigemptyset(&action.sa_mask);
        // Held back while the record is written to a standard error that may be a broken pipe.
        sigaddset(&action.sa_mask, SIGPIPE);
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        for (const FatalSignal& fatal : FatalSignals)
            ::sigaction(fatal.Number, &action, nullptr);
    });
}

void CrashLogger::LogFatal(const QString& source, std::exception_ptr error) noexcept
{
    if (!error)
        return;
    try {
        LogState& state = State();
        if (!QDir().mkpath(QFileInfo(state.Path).absolutePath()))
            return;
        const auto now = std::chrono::system_clock::now();
        g_localOffsetSeconds.store(LocalOffsetSeconds(std::chrono::system_clock::to_time_t(now)),
                                   std::memory_order_relaxed);
        const QByteArray record = FormatRecord(source, error, now);
        if (!AppendToFile(state, record))
            return;
        // Standard error may be a pipe whose reader is gone: the writes then fail quietly.
        AppendOnlyFile::WriteToStandardErrorQuietly(View(record + '\n'), View(Trailer(state.Path)));
    } catch (...) {
        // Logging must never add a failure of its own.
    }
}

void CrashLogger::LogUnobserved(std::exception_ptr error) noexcept
{
    if (!error)
        return;
    try {
        try {
            std::rethrow_exception(error);
        } catch (const AggregateException&) {
        } catch (...) {
            error = std::make_exception_ptr(
                AggregateException({error}, "A failure of asynchronous work was not observed."));
        }
    } catch (...) {
        // Out of memory for the wrapper: log the failure as it is.
    }
    LogFatal(QStringLiteral("TaskScheduler.UnobservedTaskException"), error);
}

QString CrashLogger::LogPath()
{
    return State().Path;
}

void CrashLogger::SetLogPath(const QString& path)
{
    SetPath(State(), path);
}

QByteArray CrashLogger::FormatRecord(const QString& source, std::exception_ptr error,
                                     std::chrono::system_clock::time_point when)
{
    const auto sinceEpoch = when.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const std::time_t time = seconds.count();
    const core::LocalTime::Fields local = core::LocalTime::At(time);
    FixedText timestamp;
    AppendTimestamp(timestamp, local.Time,
                    std::chrono::duration_cast<Ticks>(sinceEpoch - seconds).count(),
                    local.OffsetSeconds);

    QByteArray record = Rule;
    record += '[';
    record.append(timestamp.Data(), static_cast<qsizetype>(timestamp.Size()));
    record += "] " + source.toUtf8() + '\n';
    record += Rule;
    if (error)
        WriteException(record, error, 0);
    record += '\n';
    return record;
}

void CrashLogger::WriteException(QByteArray& record, std::exception_ptr error, int depth)
{
    std::string typeName;
    const char* message = "";
    std::vector<std::exception_ptr> aggregated;
    bool isAggregate = false;
    std::exception_ptr inner;
    try {
        std::rethrow_exception(error);
    } catch (const AggregateException& e) {
        typeName = CurrentExceptionTypeName();
        message = e.what();
        aggregated = e.InnerExceptions();
        isAggregate = true;
    } catch (const std::exception& e) {
        typeName = CurrentExceptionTypeName();
        message = e.what();
        if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e))
            inner = nested->nested_ptr();
    } catch (const std::nested_exception& nested) {
        typeName = CurrentExceptionTypeName();
        inner = nested.nested_ptr();
    } catch (...) {
        typeName = CurrentExceptionTypeName();
    }

    // The message is copied while `error` still holds the exception it belongs to.
    const QByteArray indent(2 * depth, ' ');
    record += indent;
    record += typeName.c_str();
    record += ": ";
    record += message;
    record += '\n';
    if (isAggregate) {
        for (const std::exception_ptr& each : aggregated) {
            record += indent + "--- aggregate inner ---\n";
            WriteException(record, each, depth + 1);
        }
    } else if (inner) {
        record += indent + "--- inner ---\n";
        WriteException(record, inner, depth + 1);
    }
}

} // namespace harkel::ui
