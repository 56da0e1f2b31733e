/*
 * Checks the crash log: the text of a record, its way into the file with a copy on standard error,
 * and what the terminate and signal handlers leave behind. The format tests compare whole records
 * at a fixed time and zone, while the file tests redirect the log path, log, and mostly split the
 * file back into records with ParseLog. Code that installs the handlers or needs a fresh default
 * path runs in the child of an EXPECT_EXIT, and the parent then inspects what the child left.
 * Zone, log path and environment belong to the whole process, so guards put them back.
 */
#include "UI/Util/CrashLogger.h"

#include "Support/EnvGuard.h"
#include "Support/TempDir.h"
#include "UI/Util/AggregateException.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Example {
// Lives in a named namespace, unlike the tests themselves, so the record has a plain qualified
// type name to show.
struct OuterError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};
struct InnerError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};
} // namespace Example

namespace harkel::ui {
namespace {

using harkel::test::EnvGuard;
using harkel::test::TempDir;
using namespace std::chrono;

// Sets TZ for one test; the C library rereads it, also once TZ is restored.
class TimeZone
{
public:
    // The members are initialised before this body runs, so the guard already stands when TZ is
    // overwritten.
    explicit TimeZone(const char* zone)
    {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }

private:
    struct Reread
    {
        ~Reread() { ::tzset(); }
    } m_reread; // destroyed after the guard has restored TZ
    // Has to stay the last member. Members are destroyed in reverse order, so TZ is restored first
    // and Reread then calls tzset on the restored value; the other way round the C library would
    // keep the test's zone.
    EnvGuard m_guard{"TZ"};
};

// Sends the log into a test's folder and back to where it was afterwards.
class LogPathGuard
{
public:
    explicit LogPathGuard(const std::filesystem::path& path)
    {
        CrashLogger::SetLogPath(QString::fromStdString(path.string()));
    }
    ~LogPathGuard() { CrashLogger::SetLogPath(m_previous); }

private:
    // Initialised before the constructor's body sets the new path, so it holds the path to go back
    // to.
    QString m_previous = CrashLogger::LogPath();
};

// "YYYY-MM-DDThh:mm:ss.fffffff+hh:mm"
bool IsStamp(const std::string& text)
{
    // A 'd' stands for a digit, '+' for either sign, and the rest for itself. The mask is 33
    // characters long, the width ParseLog cuts out for a stamp.
    constexpr std::string_view Mask = "dddd-dd-ddTdd:dd:dd.ddddddd+dd:dd";
    if (text.size() != Mask.size())
        return false;
    for (size_t i = 0; i < Mask.size(); ++i) {
        // The cast matters because isdigit is undefined for negative values, which a plain char
        // can hold.
        const bool ok = Mask[i] == 'd'   ? std::isdigit(static_cast<unsigned char>(text[i]))
                        : Mask[i] == '+' ? text[i] == '+' || text[i] == '-'
                                         : text[i] == Mask[i];
        if (!ok)
            return false;
    }
    return true;
}

struct Record
{
    std::string Stamp;
    std::string Source;
    std::string Body; // the exception's lines, each with its line feed
};

// Splits a crash log into its records, failing the test where the file holds anything else.
std::vector<Record> ParseLog(const std::string& log)
{
    const std::string rule(40, '=');
    std::vector<Record> records;
    size_t at = 0;
    while (at < log.size()) {
        // Offsets within a record: the rule and its line feed fill 0 to 40, "[" is at 41, the 33
        // characters of the stamp start at 42, "] " is at 75 and the source starts at 77.
        const size_t sourceEnd = log.find('\n', at + 77);
        // Where no line feed was found, npos + 1 wraps to 0 and this value means nothing; bodyEnd
        // then becomes npos without a search.
        const size_t bodyStart = sourceEnd + 1 + rule.size() + 1;
        // The first blank line ends the body, so a logged message with an empty line in it could
        // not be parsed here.
        const size_t bodyEnd =
            sourceEnd == std::string::npos ? sourceEnd : log.find("\n\n", bodyStart);
        // The check of bodyEnd stands before the last compare, which without a source line would
        // start from a wrapped offset.
        if (log.compare(at, rule.size() + 2, rule + "\n[") != 0 ||
            log.compare(at + 75, 2, "] ") != 0 || bodyEnd == std::string::npos ||
            log.compare(sourceEnd + 1, rule.size() + 1, rule + "\n") != 0) {
            ADD_FAILURE() << "no record at offset " << at << ":\n" << log.substr(at, 200);
            // Without a valid record there is no telling where the next one starts, so the records
            // found so far are returned.
            break;
        }
        Record record;
        record.Stamp = log.substr(at + 42, 33);
        EXPECT_TRUE(IsStamp(record.Stamp)) << record.Stamp;
        record.Source = log.substr(at + 77, sourceEnd - at - 77);
        // Keeps the first of the two line feeds as the end of the body's last line; the second is
        // the blank line that closes the record.
        record.Body = log.substr(bodyStart, bodyEnd + 1 - bodyStart);
        records.push_back(std::move(record));
        at = bodyEnd + 2;
    }
    return records;
}

// An exception chain, outermost first: each is thrown with the following ones nested inside.
template <typename Outer, typename... Rest>
std::exception_ptr Chain(const Outer& outer, const Rest&... rest)
{
    try {
        if constexpr (sizeof...(Rest) == 0) {
            throw outer;
        } else {
            try {
                // Builds the chain from the inside out. For A, B, C the innermost call throws C
                // plainly, the next rethrows it and throws B around it, and the outermost does the
                // same with A.
                std::rethrow_exception(Chain(rest...));
            } catch (...) {
                // Nests whatever exception is being handled, so it has to be called inside this
                // catch block.
                std::throw_with_nested(outer);
            }
        }
    } catch (...) {
        return std::current_exception();
    }
}

// 1234567 * 100ns is 0.1234567 s, which fills all seven decimals of a stamp, so a lost or rounded
// digit shows. The cast fits it to the clock's own tick, which differs between standard libraries.
const system_clock::time_point SampleTime = sys_days{2024y / March / 5} + 6h + 7min + 8s +
                                            duration_cast<system_clock::duration>(1234567 * 100ns);

TEST(CrashLoggerTest, RecordsNestedExceptionsInTheLogFormat)
{
    // At offset zero the stamp shows the same fields as SampleTime.
    TimeZone utc("UTC0");
    const auto error = Chain(Example::OuterError("outer text"), Example::InnerError("inner text"));
    EXPECT_EQ(
        CrashLogger::FormatRecord("TreemapControl.KickOffLayout", error, SampleTime).toStdString(),
        "========================================\n"
        "[2024-03-05T06:07:08.1234567+00:00] TreemapControl.KickOffLayout\n"
        "========================================\n"
        "Example::OuterError: outer text\n"
        "--- inner ---\n"
        "  Example::InnerError: inner text\n"
        "\n");
}

TEST(CrashLoggerTest, RecordsEveryInnerExceptionOfAnAggregate)
{
    TimeZone utc("UTC0");
    std::exception_ptr aggregate;
    try {
        try {
            // Becomes the nested exception of the aggregate itself. The expected text does not
            // mention it: for an aggregate the record shows the listed exceptions instead.
            throw std::runtime_error("the aggregate's own inner exception");
        } catch (...) {
            // The list covers a chain three deep, a message of two lines, and a thrown int, which
            // has a type but no message and so ends after "int: ".
            std::throw_with_nested(AggregateException(
                {Chain(Example::OuterError("outer text"), Example::InnerError("inner text"),
                       std::out_of_range("innermost")),
                 std::make_exception_ptr(std::logic_error("line one\nline two")),
                 std::make_exception_ptr(42)},
                "several"));
        }
    } catch (...) {
        aggregate = std::current_exception();
    }
    // Each level adds two spaces, but only to the first line of a message, so "line two" starts at
    // the margin.
    EXPECT_EQ(CrashLogger::FormatRecord("Program.Main", aggregate, SampleTime).toStdString(),
              "========================================\n"
              "[2024-03-05T06:07:08.1234567+00:00] Program.Main\n"
              "========================================\n"
              "harkel::ui::AggregateException: several\n"
              "--- aggregate inner ---\n"
              "  Example::OuterError: outer text\n"
              "  --- inner ---\n"
              "    Example::InnerError: inner text\n"
              "    --- inner ---\n"
              "      std::out_of_range: innermost\n"
              "--- aggregate inner ---\n"
              "  std::logic_error: line one\n"
              "line two\n"
              "--- aggregate inner ---\n"
              "  int: \n"
              "\n");
}

TEST(CrashLoggerTest, WritesLocalTimeWithItsOffset)
{
    struct Case
    {
        const char* zone;
        system_clock::time_point when;
        const char* stamp;
    };
    // The sign in a POSIX TZ value is the opposite of the one in the stamp: XST-05:30 lies east of
    // UTC, so 06:07 becomes 11:37+05:30. In the third case 01:00 on 1 March less 8 hours falls on
    // 29 February, so the date has to move as well.
    const Case cases[] = {
        {"XST-05:30", SampleTime, "[2024-03-05T11:37:08.1234567+05:30]"},
        {"YST+03", SampleTime, "[2024-03-05T03:07:08.1234567-03:00]"},
        {"YST+08", sys_days{2024y / March / 1} + 1h, "[2024-02-29T17:00:00.0000000-08:00]"},
        {"UTC0", sys_days{1999y / December / 31} + 23h + 59min + 59s + 9999999 * 100ns,
         "[1999-12-31T23:59:59.9999999+00:00]"},
    };
    for (const auto& c : cases) {
        TimeZone zone(c.zone);
        const std::string record =
            CrashLogger::FormatRecord("X", std::make_exception_ptr(1), c.when).toStdString();
        // Skips the 40 characters of the rule and its line feed, so that the comparison starts at
        // the "[".
        EXPECT_EQ(record.substr(41, std::string(c.stamp).size()), c.stamp) << c.zone;
    }
}

TEST(CrashLoggerTest, AppendsRecordsToTheFileAndCopiesThemToStandardError)
{
    TempDir dir;
    // Neither "data" nor "Harkel" exists yet, so the first record has to create both folders.
    const auto path = dir.Path() / "data" / "Harkel" / "crash.log";
    LogPathGuard guard(path);

    testing::internal::CaptureStderr();
    // A null exception pointer is a call with nothing to record.
    CrashLogger::LogFatal("Program.Main", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "data")) << "no record, no folder";

    testing::internal::CaptureStderr();
    CrashLogger::LogFatal("MainWindow.InitialFolder",
                          std::make_exception_ptr(std::runtime_error("one")));
    CrashLogger::LogFatal("TreemapControl.KickOffLayout",
                          Chain(Example::OuterError("two"), Example::InnerError("three")));
    const std::string copies = testing::internal::GetCapturedStderr();

    const std::string log = test::ReadWholeFile(path);
    const std::vector<Record> records = ParseLog(log);
    // An ASSERT, because the lines below index both records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Source, "MainWindow.InitialFolder");
    EXPECT_EQ(records[0].Body, "std::runtime_error: one\n");
    EXPECT_EQ(records[1].Source, "TreemapControl.KickOffLayout");
    EXPECT_EQ(records[1].Body,
              "Example::OuterError: two\n--- inner ---\n  Example::InnerError: three\n");

    // Each record, a line end, then where the log is.
    const std::string trailer = "\n(crash log: " + path.string() + ")\n";
    // Searching from 1 passes over the first record's own rule, so the match is where the second
    // record begins.
    const auto split = log.find("========================================\n[", 1);
    // The trailer belongs to standard error alone; in the file ParseLog would have reported it as
    // something other than a record.
    EXPECT_EQ(copies, log.substr(0, split) + trailer + log.substr(split) + trailer);
}

TEST(CrashLoggerTest, AFolderThatCannotBeWrittenLosesTheRecordQuietly)
{
    TempDir dir;
    // A regular file stands where a folder is needed. That stops the folders from being made
    // whoever runs the test, while permissions would not stop root.
    dir.WriteFile("blocked", "x");
    LogPathGuard guard(dir.Path() / "blocked" / "Harkel" / "crash.log");
    testing::internal::CaptureStderr();
    CrashLogger::LogFatal("Program.Main", std::make_exception_ptr(std::runtime_error("lost")));
    CrashLogger::LogUnobserved(std::make_exception_ptr(std::runtime_error("lost")));
    // The copy on standard error is missing too when the file cannot be written.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(test::ReadWholeFile(dir.Path() / "blocked"), "x");
}

// Something other than a file where the log should be: the record is lost, and nothing waits.
TEST(CrashLoggerTest, OnlyARegularFileTakesTheRecord)
{
    TempDir dir;
    const auto path = dir.Path() / "crash.log";
    // Opening a FIFO for writing waits until there is a reader, unless O_NONBLOCK makes it fail at
    // once. A waiting open would hang the test at the first LogFatal.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    LogPathGuard guard(path);
    testing::internal::CaptureStderr();
    CrashLogger::LogFatal("Program.Main", std::make_exception_ptr(std::runtime_error("lost")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // With a reader on the FIFO the open succeeds; the record still does not go there.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the reading end open without a writer.
    ASSERT_GE(reader, 0);
    testing::internal::CaptureStderr();
    CrashLogger::LogFatal("Program.Main", std::make_exception_ptr(std::runtime_error("lost")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    char byte = 0;
    // With no writer left, reading an empty FIFO gives 0 for end of file; a record left in it
    // would give 1.
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing was written into the FIFO";
    ::close(reader);
}

// A link at the log's name is never followed: the record would land in whatever file the link
// names (another user's, when root runs with a user's data folder), or create its target.
TEST(CrashLoggerTest, ALinkAtTheLogsNameGetsNoRecord)
{
    TempDir dir(TempDir::SharedWithDeathTests{});
    const auto path = dir.Path() / "crash.log";
    const auto other = dir.WriteFile("other", "precious\n");
    // Following the link would add the record to the first target and create the second, so the
    // two cases fail in different ways.
    for (const auto& target : {other, dir.Path() / "missing"}) {
        // Removes the link of the previous round and not its target. In the first round there is
        // nothing to remove, which is no error.
        std::filesystem::remove(path);
        std::filesystem::create_symlink(target, path);
        LogPathGuard guard(path);
        testing::internal::CaptureStderr();
        CrashLogger::LogFatal("Program.Main", std::make_exception_ptr(std::runtime_error("lost")));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << target;
        // The signal handler is tried apart from LogFatal, in a child because the signal must
        // still end the process. The child's standard error must not contain "FatalSignal", so a
        // refused file means no copy there either.
        EXPECT_EXIT(
            {
                CrashLogger::Install();
                std::raise(SIGSEGV);
            },
            testing::KilledBySignal(SIGSEGV), testing::Not(testing::HasSubstr("FatalSignal")))
            << target;
    }
    // Read after the loop, so it covers what the parent and the children did.
    EXPECT_EQ(test::ReadWholeFile(other), "precious\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
}

TEST(CrashLoggerTest, ConcurrentRecordsNeverInterleave)
{
    TempDir dir;
    const auto path = dir.Path() / "crash.log";
    LogPathGuard guard(path);
    const std::string big(100'000, 'x'); // larger than one pipe or page write
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (char id = 'a'; id < 'e'; ++id) {
        // The id is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, id] {
            for (int i = 0; i < 10; ++i)
                CrashLogger::LogFatal(QString(QChar(id)),
                                      std::make_exception_ptr(std::runtime_error(id + big + id)));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Ends the capture and drops the copies of the records.
    testing::internal::GetCapturedStderr();

    const std::vector<Record> records = ParseLog(test::ReadWholeFile(path));
    // Four ids, 'a' to 'd', with ten records each.
    ASSERT_EQ(records.size(), 40u);
    for (const Record& record : records) {
        ASSERT_EQ(record.Source.size(), 1u);
        const char id = record.Source[0];
        // The body starts and ends with its own thread's letter, so a mixed or shortened record
        // shows. On failure EXPECT_TRUE prints just the id, where EXPECT_EQ would print both
        // bodies of more than 100,000 characters.
        EXPECT_TRUE(record.Body == "std::runtime_error: " + (id + big + id) + "\n") << id;
    }
}

TEST(CrashLoggerTest, UnobservedFailuresAreLoggedAsAnAggregate)
{
    TempDir dir;
    const auto path = dir.Path() / "crash.log";
    LogPathGuard guard(path);
    testing::internal::CaptureStderr();
    // A plain exception is wrapped in an AggregateException with a fixed message, so the original
    // appears one level in.
    CrashLogger::LogUnobserved(std::make_exception_ptr(std::runtime_error("nobody awaited me")));
    // This one is an aggregate already and is logged without a second wrapping, under the message
    // an AggregateException has when it is given none.
    CrashLogger::LogUnobserved(std::make_exception_ptr(
        AggregateException({std::make_exception_ptr(std::runtime_error("already one"))})));
    CrashLogger::LogUnobserved(nullptr);
    testing::internal::GetCapturedStderr();

    const std::string log = test::ReadWholeFile(path);
    EXPECT_NE(
        log.find(
            "] TaskScheduler.UnobservedTaskException\n========================================\n"
            "harkel::ui::AggregateException: A failure of asynchronous work was not "
            "observed.\n--- aggregate inner ---\n  std::runtime_error: nobody awaited "
            "me\n\n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("harkel::ui::AggregateException: One or more errors occurred.\n"
                       "--- aggregate inner ---\n  std::runtime_error: already one\n\n"),
              std::string::npos)
        << log;
}

// The terminate handler and the signal handlers are process-wide, so these run in a child.
TEST(CrashLoggerTest, AnExceptionNobodyCaughtIsLoggedOnceBeforeTheProcessEnds)
{
    // The child writes the log and the parent reads it, so both have to mean the same folder.
    TempDir dir(TempDir::SharedWithDeathTests{});
    const auto path = dir.Path() / "Harkel" / "crash.log";
    // An exception that leaves a thread's function calls std::terminate, so the join does not
    // return. In the pattern three line feeds follow the message: its own, the record's blank
    // line, and the one that opens the trailer.
    EXPECT_EXIT(
        {
            CrashLogger::SetLogPath(QString::fromStdString(path.string()));
            CrashLogger::Install();
            std::thread([] { throw Example::OuterError("escaped a thread"); }).join();
        },
        testing::KilledBySignal(SIGABRT),
        "\\] AppDomain\\.UnhandledException\n={40}\nExample::OuterError: escaped a thread\n\n\n"
        "\\(crash log: .*crash\\.log\\)\n");

    const std::string log = test::ReadWholeFile(path);
    EXPECT_NE(log.find("] AppDomain.UnhandledException\n========================================\n"
                       "Example::OuterError: escaped a thread\n\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Process.FatalSignal"), std::string::npos)
        << "the abort is no second crash\n"
        << log;
}

// The UTC time a stamp stands for: its local fields less its offset.
system_clock::time_point StampInstant(const std::string& stamp)
{
    std::tm fields = {};
    // The first 19 characters are the date and time to the second; the fraction after them is left
    // out, which is precise enough for a comparison within minutes.
    std::istringstream(stamp.substr(0, 19)) >> std::get_time(&fields, "%Y-%m-%dT%H:%M:%S");
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    const auto day = sys_days{year{fields.tm_year + 1900} / (fields.tm_mon + 1) / fields.tm_mday};
    const auto offset =
        hours{std::stoi(stamp.substr(28, 2))} + minutes{std::stoi(stamp.substr(31, 2))};
    const auto local =
        day + hours{fields.tm_hour} + minutes{fields.tm_min} + seconds{fields.tm_sec};
    // The sign is at 27, the offset's hours at 28 and its minutes at 31. Both 11:37 at +05:30 and
    // 03:07 at -03:00 come out as 06:07.
    return stamp[27] == '-' ? local + offset : local - offset;
}

// The handler makes the log's missing folders, its parents too (a fresh home has no
// ~/.local/share).
TEST(CrashLoggerTest, AFatalSignalAppendsAShortRecordAndStillEndsTheProcess)
{
    TempDir dir(TempDir::SharedWithDeathTests{});
    const auto path = dir.Path() / ".local" / "share" / "Harkel" / "crash.log";
    // Both children append to the same file: the first leaves one record, the second a normal one
    // and its signal's.
    for (const auto& [number, line] : {std::pair{SIGSEGV, "SIGSEGV: Segmentation fault"},
                                       std::pair{SIGFPE, "SIGFPE: Floating-point exception"}}) {
        EXPECT_EXIT(
            {
                ::setenv("TZ", "XST-05:30", 1);
                ::tzset();
                CrashLogger::SetLogPath(QString::fromStdString(path.string()));
                CrashLogger::Install();
                if (number == SIGFPE) {
                    // The zone changes after Install: a normal record takes the new offset, and
                    // the signal's record follows it.
                    ::setenv("TZ", "YST+03", 1);
                    ::tzset();
                    CrashLogger::LogFatal("Normal", std::make_exception_ptr(1));
                }
                std::raise(number);
            },
            testing::KilledBySignal(number), std::string("Process\\.FatalSignal\n={40}\n") + line);
    }
    const std::vector<Record> records = ParseLog(test::ReadWholeFile(path));
    // A child that replaced the file instead of appending would leave fewer than three.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Source, "Process.FatalSignal");
    EXPECT_EQ(records[0].Body, "SIGSEGV: Segmentation fault\n");
    EXPECT_TRUE(records[0].Stamp.ends_with("+05:30")) << records[0].Stamp;
    EXPECT_EQ(records[1].Source, "Normal");
    EXPECT_EQ(records[2].Source, "Process.FatalSignal");
    EXPECT_EQ(records[2].Body, "SIGFPE: Floating-point exception\n");
    // An ending of +05:30 here would mean that the signal's record still used the offset from the
    // time of Install.
    EXPECT_TRUE(records[2].Stamp.ends_with("-03:00")) << records[2].Stamp;
    // Local time: the fields less the offset give the moment of the crash.
    for (const Record& record : records)
        EXPECT_LT(abs(StampInstant(record.Stamp) - system_clock::now()), minutes{5})
            << record.Stamp;
}

// The default path is computed once per process: each variant runs in a fresh one.
void ExpectLogPath(const QString& expected)
{
    const QString actual = CrashLogger::LogPath();
    // Shows the path the child computed in the test's output when the exit code is not the
    // expected one.
    std::fprintf(stderr, "%s", qPrintable(actual));
    // Leaves at once, without static destructors or exit handlers; the exit code alone carries the
    // answer to the parent.
    std::_Exit(actual == expected ? 0 : 1);
}

TEST(CrashLoggerTest, TheLogLiesBelowTheLocalDataFolder)
{
    EnvGuard guard({"HOME", "XDG_DATA_HOME"});
    const QString data = QString::fromStdString(std::filesystem::temp_directory_path().string());
    ::setenv("XDG_DATA_HOME", data.toUtf8().constData(), 1);
    // The child inherits the environment as it is at this moment, so each variant sets its
    // variables before its EXPECT_EXIT.
    EXPECT_EXIT(ExpectLogPath(data + "/Harkel/crash.log"), testing::ExitedWithCode(0), "");

    ::setenv("XDG_DATA_HOME", "relative", 1); // ignored; ~/.local/share, made when written
    ::setenv("HOME", "/nonexistent/harkel-test-home", 1);
    // The home folder need not exist, because the child asks only for the path and writes no
    // record.
    EXPECT_EXIT(ExpectLogPath("/nonexistent/harkel-test-home/.local/share/Harkel/crash.log"),
                testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace harkel::ui
