#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QApplication;

namespace harkel::ui {

// The process's way in. Main answers "--version" and "--help" by itself; anything else starts
// the user interface on the calling thread, which becomes the UI thread, and returns when the
// main window has closed.
class Program
{
public:
    // The version line, "Harkel <version> (<version>)" with the project's version from CMake, and
    // the notice line, each with its line end.
    static const QString& VersionText();
    // The five lines of the usage text, each with its line end.
    static const QString& UsageText();

    // What the first argument (arguments exclude the program's own path) asks to print instead of
    // starting the user interface: "--version"/"-v" the version text, "--help"/"-h"/"-?" the usage
    // text, compared exactly, case included; nothing for any other first argument or none.
    static std::optional<QString> InformationalText(const std::vector<std::string>& arguments);

    // The process's exit code. An informational first argument prints its text to standard
    // output and returns 0 without touching the crash log, the settings or the toolkit.
    // Otherwise installs the crash log, builds the Qt application and the App, runs start-up and
    // the event loop, and returns the loop's exit code. An exception out of the application is
    // logged as "Program.Main" and rethrown unchanged.
    static int Main(int argc, char** argv);

    // The Qt application for the UI thread, the heap set to map large blocks apart
    // (SystemHeap::MapLargeBlocksApart): Qt's own warnings and above on its default message
    // output (debug and info of the qt.* categories off; QT_LOGGING_RULES still wins), the
    // platform plug-in Qt picks for the session, the program's name and version, and the
    // regular face of the embedded Inter font registered (Main adds the other faces after the
    // first frame). argc must outlive the result.
    static std::unique_ptr<QApplication> BuildApp(int& argc, char** argv);
};

} // namespace harkel::ui
