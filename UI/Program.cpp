/*
 * Runs the process from its arguments to its exit code. Main first checks whether the first
 * argument only asks for a text, and then prints it and returns before any Qt application exists.
 * Otherwise it installs the crash logger, has BuildApp create the QApplication, and takes App
 * through its start-up calls, the event loop and EndRun. The order matters, since process-wide
 * settings have to be in place before the QApplication is constructed.
 */
#include "UI/Program.h"

#include "Core/Platform/SystemHeap.h"
#include "UI/App.h"
#include "UI/MainWindow.h"
#include "UI/Theming/EmbeddedFonts.h"
#include "UI/Util/CrashLogger.h"
#include "UI/Util/Widgets/AfterFirstFrame.h"

#include <QApplication>
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace harkel::ui {
namespace {

void WriteToStandardOutput(const QString& text)
{
    // Written as UTF-8 whatever the locale.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

const QString& Program::VersionText()
{
    static const QString text =
        QStringLiteral("Harkel " HARKEL_VERSION " (" HARKEL_VERSION ")\n"
                       "Copyright (C) 2026 The Harkel developers. All rights reserved.\n");
    return text;
}

const QString& Program::UsageText()
{
    static const QString text =
        QStringLiteral("Usage: harkel [--version] [--help] [<folder>]\n"
                       "\n"
                       "  --version, -v    Print version and exit\n"
                       "  --help, -h       Print this help and exit\n"
                       "  <folder>         Open Harkel and immediately scan <folder>\n");
    return text;
}

std::optional<QString> Program::InformationalText(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return std::nullopt;
    // Later arguments are not looked at, so a folder followed by "--help" starts the user
    // interface.
    const std::string& first = arguments.front();
    if (first == "--version" || first == "-v")
        return VersionText();
    if (first == "--help" || first == "-h" || first == "-?")
        return UsageText();
    return std::nullopt;
}

int Program::Main(int argc, char** argv)
{
    // Skips the program's path, and an argc of 0 gives an empty list. The copy is made before
    // QApplication is constructed, because that removes the options it recognises from argv.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const std::optional<QString> text = InformationalText(arguments)) {
        WriteToStandardOutput(*text);
        return 0;
    }

    CrashLogger::Install();
    try {
        const std::unique_ptr<QApplication> application = BuildApp(argc, argv);
        App app;                     // dies before the QApplication, and the main window with it
        app.SetArguments(arguments); // the bytes: Qt's own list decodes them
        app.Initialize();
        app.OnFrameworkInitializationCompleted();
        // The other faces of the embedded font, which the first frame does not show.
        if (QWidget* window = app.MainWindow())
            AfterFirstFrame::Run(window, [] { EmbeddedFonts::Register(); });
        const int code = QApplication::exec();
        // _Exit runs no destructors and no exit handlers, so neither app nor application is torn
        // down on this path.
        if (!app.EndRun())
            std::_Exit(code); // without the application's own wait for the pools
        return code;
    } catch (...) {
        // By now unwinding has destroyed both app and application, so the logging runs without a
        // QApplication.
        CrashLogger::LogFatal(QStringLiteral("Program.Main"), std::current_exception());
        throw;
    }
}

std::unique_ptr<QApplication> Program::BuildApp(int& argc, char** argv)
{
    core::SystemHeap::MapLargeBlocksApart(); // before any thread starts
    // Set before the application exists, so that the platform plug-in's start-up chatter is
    // filtered too.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.*.debug=false\nqt.*.info=false"));
    QCoreApplication::setApplicationName(QStringLiteral("Harkel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HARKEL_VERSION));

    // QApplication keeps the reference to argc, which is why it is passed by reference all the way
    // from Main.
    auto application = std::make_unique<QApplication>(argc, argv);
    EmbeddedFonts::RegisterRegular();
    return application;
}

} // namespace harkel::ui
