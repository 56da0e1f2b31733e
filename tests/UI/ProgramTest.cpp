/*
 * Checks how the program treats its command line, first in-process by asking
 * Program::InformationalText what it would print, then by running the built executable. In the
 * second half Start launches the program and collects its exit status and output, while Written
 * lists what the run left in the temporary folder. An informational option has to print its text,
 * exit with 0 and leave nothing behind. With other arguments the run has to get as far as loading
 * the platform plug-in, and that failure has to reach the crash log.
 */
#include "UI/Program.h"

#include "Support/Qt/QtPrinting.h"
#include "Support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

const QString Version = "Harkel 1.0.0 (1.0.0)\n";
const QString Usage = "Usage: harkel [--version] [--help] [<folder>]\n"
                      "\n"
                      "  --version, -v    Print version and exit\n"
                      "  --help, -h       Print this help and exit\n"
                      "  <folder>         Open Harkel and immediately scan <folder>\n";

TEST(ProgramTest, OnlyAnExactFirstArgumentIsInformational)
{
    struct Case
    {
        std::vector<std::string> Arguments;
        std::optional<QString> Printed;
    };
    // The first argument alone decides, and it has to match exactly: {"--version", "--help"} gives
    // the version text, while {"somefolder", "--version"} gives nothing, as do another letter
    // case, a leading blank or an added "=1". nullopt means there is no text to print.
    const Case cases[] = {
        {{}, std::nullopt},
        {{"--version"}, Program::VersionText()},
        {{"-v"}, Program::VersionText()},
        {{"--help"}, Usage},
        {{"-h"}, Usage},
        {{"-?"}, Usage},
        {{"--version", "--help"}, Program::VersionText()},
        {{"--help", "--version"}, Usage},
        {{"somefolder", "--version"}, std::nullopt},
        {{"--Version"}, std::nullopt},
        {{"-V"}, std::nullopt},
        {{"--version=1"}, std::nullopt},
        {{" --help"}, std::nullopt},
        {{""}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each argument is put in brackets so that a failure shows blanks and empty arguments: {"
        // --help"} reads as [ --help] and {""} as [].
        std::string line;
        for (const std::string& argument : c.Arguments)
            line += "[" + argument + "]";
        EXPECT_EQ(Program::InformationalText(c.Arguments), c.Printed) << line;
    }
}

TEST(ProgramTest, VersionTextIsTheVersionLineAndOneNoticeLine)
{
    const QString text = Program::VersionText();
    // The notice is cut off at Version.size(), which is the right place only if the text begins
    // with Version, so a mismatch ends the test here.
    ASSERT_TRUE(text.startsWith(Version));
    const QString notice = text.mid(Version.size());
    EXPECT_TRUE(notice.endsWith('\n'));
    EXPECT_EQ(notice.count('\n'), 1);
    EXPECT_FALSE(notice.trimmed().isEmpty());
}

// Runs the built program with its per-user folders in a fresh temporary folder and a platform
// plug-in that does not exist, so that any attempt to start the user interface fails at once.
class ProgramProcessTest : public testing::Test
{
protected:
    struct Run
    {
        // The defaults describe a failed run, so a Run that was not filled in cannot pass for a
        // normal exit with code 0.
        QProcess::ExitStatus Status = QProcess::CrashExit;
        int ExitCode = -1;
        QString Output;
        QString Errors;
    };

    Run Start(const QStringList& arguments)
    {
        // The child inherits the rest of the environment, which it may need to find its shared
        // libraries; only the variables set below differ.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", Home());
        environment.insert("XDG_CONFIG_HOME", ConfigHome());
        environment.insert("XDG_DATA_HOME", DataHome());
        environment.insert("QT_QPA_PLATFORM", "harkel-no-such-platform");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(Home());
        process.start(HARKEL_PROGRAM_PATH, arguments);
        // Waits two minutes at most. This is EXPECT because the fatal ASSERT macros only compile
        // in functions that return void.
        EXPECT_TRUE(process.waitForFinished(120'000)) << process.errorString().toStdString();
        return {process.exitStatus(), process.exitCode(),
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString Home() const { return QString::fromStdString(m_dir.PathString()); }
    QString ConfigHome() const { return Home() + "/config"; }
    QString DataHome() const { return Home() + "/data"; }
    QString CrashLog() const { return DataHome() + "/Harkel/crash.log"; }

    // Every file and folder below the temporary folder, apart from the two per-user folders.
    QStringList Written() const
    {
        QStringList found;
        // Hidden is needed to see dot files. The walk goes into the two per-user folders as well,
        // so a file inside them is reported although the folders themselves are left out.
        QDirIterator it(Home(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path != ConfigHome() && path != DataHome())
                found << path;
        }
        return found;
    }

    test::TempDir m_dir;

private:
    void SetUp() override
    {
        m_dir.MakeDir("config");
        m_dir.MakeDir("data");
    }
};

TEST_F(ProgramProcessTest, InformationalOptionsPrintAndTouchNothing)
{
    const struct
    {
        QStringList Arguments;
        QString Expected;
    } cases[] = {
        {{"--version"}, Program::VersionText()},
        {{"-v", "somefolder"}, Program::VersionText()},
        {{"--version", "--help"}, Program::VersionText()},
        {{"--help"}, Usage},
        {{"-h"}, Usage},
        {{"-?"}, Usage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const Run run = Start(c.Arguments);
        EXPECT_EQ(run.Status, QProcess::NormalExit);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Output, c.Expected);
        EXPECT_EQ(run.Errors, "");
        // The six runs share one temporary folder, so a file left by an earlier run would show up
        // here too.
        EXPECT_EQ(Written(), QStringList());
    }
}

TEST_F(ProgramProcessTest, AnyOtherFirstArgumentInstallsTheCrashLogAndStartsTheToolkit)
{
    for (const QStringList& arguments :
         {QStringList{"--Version"}, QStringList{"somefolder", "--version"}, QStringList{}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // The three runs share one data folder. Without this, the log of the first run would
        // satisfy the size check of the later ones.
        QFile::remove(CrashLog());

        const Run run = Start(arguments);

        // The toolkit gave up for want of its platform plug-in, and the crash log caught it.
        EXPECT_EQ(run.Output, "");
        EXPECT_TRUE(run.Errors.contains("harkel-no-such-platform")) << run.Errors.toStdString();
        // Either a crash or a non-zero exit code will do, because how the toolkit ends the process
        // is not fixed here.
        EXPECT_FALSE(run.Status == QProcess::NormalExit && run.ExitCode == 0);
        EXPECT_GT(QFileInfo(CrashLog()).size(), 0);
    }
}

} // namespace
} // namespace harkel::ui
