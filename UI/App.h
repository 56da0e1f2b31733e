#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class QLocale;

namespace harkel::ui {

class ApplicationResources;
class ApplicationStyler;
class MainWindow;
class ThemeManager;
struct UserConfig;

// The application object: one per run, made right after the QApplication, which must outlive
// it. Initialize styles the application; OnFrameworkInitializationCompleted creates the theme
// manager, applies the theme and density the settings ask for and shows the main window. It owns
// the theme manager and the main window.
//
// UI thread only.
class App : public QObject
{
    Q_OBJECT

public:
    // The program's own: the application's resources, the settings file and the user themes
    // folder at their usual places.
    App();
    // Another resource store, settings file and user themes folder (tests).
    App(ApplicationResources& resources, QString configPath, QString userThemesDirectory);
    ~App() override;

    // The App that lives now (the one made last), or null.
    static App* Current();

    // Once, first: styles the application from the resources (the compiled dark look until a
    // theme is applied, and every change after) and hands the locale's number symbols to Core's
    // byte formatter.
    void Initialize();

    // Once, on the UI thread, before the event loop runs (and only under a QApplication):
    //   1. the theme manager, with the theme "Dark" and the density Comfortable;
    //   2. the settings file, read once for this;
    //   3. the settings' theme applied, unless it is "Dark" in any case, whose compiled look is
    //      already in force (an absent name is tried too, and fails);
    //   4. the settings' density (a preset name in any case or a number; anything else is
    //      Comfortable) set, unless Comfortable, and the current theme applied again at it; on
    //      failure the density goes back;
    //   5. the main window, shown.
    // Failures of steps 3 and 4 are silent: the look stays as it was before the failed step.
    void OnFrameworkInitializationCompleted();

    // Once the event loop has ended: the main window goes (its view model stops its scans and
    // joins them), then what its last turns left behind runs to its end, before the application
    // object may go: the calls queued to the UI thread (tasks that were waiting resume, find
    // their window gone and end, freeing what they held) and the jobs on the pools (which may
    // use fonts and images), also those these start in turn. Within the rest of the second the
    // window's close gave it (a second from now when it was not closed). False when time ran
    // out first: the process must then end without the destructors that would wait.
    bool EndRun();

    // The command line after the program's path, as its bytes; the main window takes its folder
    // and test options from it. Empty unless set before start-up.
    const std::vector<std::string>& Arguments() const { return m_arguments; }
    void SetArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }

    // The run's theme manager; null until start-up made it.
    harkel::ui::ThemeManager* ThemeManager() const { return m_themeManager.get(); }
    // The main window; null until start-up made it.
    harkel::ui::MainWindow* MainWindow() const { return m_mainWindow.get(); }

    // Core's byte counts take the locale's decimal separator and negative sign.
    static void UseNumberFormatOf(const QLocale& locale);

private:
    void ApplyConfiguredLook(const UserConfig& config);

    ApplicationResources& m_resources;
    QString m_configPath;
    QString m_userThemesDirectory;
    std::vector<std::string> m_arguments;
    std::unique_ptr<ApplicationStyler> m_styler; // outlives the main window
    std::unique_ptr<harkel::ui::ThemeManager> m_themeManager;
    std::unique_ptr<harkel::ui::MainWindow> m_mainWindow;
    App* m_previous = nullptr; // the App that was current before this one
};

} // namespace harkel::ui
