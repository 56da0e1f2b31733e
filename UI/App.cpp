/*
 * Takes the application from setup to exit: styling and number format first, then the theme
 * manager, the configured look and the main window. At the end the window is destroyed and
 * outstanding work is drained by waiting for the thread pools and delivering posted events in
 * turn, since each can create work for the other. Without a QApplication, no styler, theme manager
 * or window is made.
 */
#include "UI/App.h"

#include "Core/Platform/ByteFormatter.h"
#include "UI/MainWindow.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Theming/DensityPreset.h"
#include "UI/Theming/ThemeManager.h"
#include "UI/Util/BulkWorkThread.h"
#include "UI/Util/UserConfig.h"
#include "UI/Util/Widgets/ApplicationStyler.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QThreadPool>
#include <chrono>
#include <utility>

namespace harkel::ui {
namespace {

// Not owning: set by the constructor, and put back to the previous App by the destructor of the
// current one.
App* g_current = nullptr;

DensityPreset ConfiguredDensity(const UserConfig& config)
{
    if (!config.DensityPreset)
        return DensityPreset::Comfortable;
    // A name that doesn't parse gives Comfortable, just as a missing one does.
    return ParseDensityPreset(*config.DensityPreset).value_or(DensityPreset::Comfortable);
}

// Counts the events delivered on the UI thread while it is installed on the application.
class DeliveryCounter final : public QObject
{
public:
    int Count = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* /*event*/) override
    {
        ++Count;
        // False lets the event go on to its receiver.
        return false;
    }
};

// Delivers the calls queued to the UI thread and waits for the pools, over and over, until the
// pools are idle and nothing is left to deliver. False when the deadline passed first.
bool RunQueuedWorkToItsEnd(const QDeadlineTimer& deadline)
{
    QThreadPool* const pools[] = {QThreadPool::globalInstance(), BulkWorkThread::Pool()};
    DeliveryCounter delivered;
    QCoreApplication::instance()->installEventFilter(&delivered);
    for (;;) {
        for (QThreadPool* pool : pools) {
            // The remaining time is 0 once the deadline has passed, so the call then only checks
            // whether the pool is idle.
            if (!pool->waitForDone(static_cast<int>(deadline.remainingTime())))
                return false;
        }
        // Idle pools: whatever their jobs posted is queued now.
        delivered.Count = 0;
        QCoreApplication::sendPostedEvents();
        // Outside a running event loop the plain call can leave deleteLater requests queued, so
        // they are asked for by type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A delivered event may start a job or post again, so only a pass without deliveries ends
        // the loop. If a job's result starts a second job, the first pass counts at least 1 and
        // the next one waits for that job.
        if (delivered.Count == 0)
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

} // namespace

App::App()
    : App(ApplicationResources::Instance(), UserConfig::DefaultConfigPath(),
          harkel::ui::ThemeManager::DefaultUserThemesDirectory())
{}

App::App(ApplicationResources& resources, QString configPath, QString userThemesDirectory)
    : m_resources(resources), m_configPath(std::move(configPath)),
      m_userThemesDirectory(std::move(userThemesDirectory)), m_previous(g_current)
{
    g_current = this;
}

App::~App()
{
    if (g_current == this)
        g_current = m_previous;
}

App* App::Current()
{
    return g_current;
}

void App::Initialize()
{
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_styler = std::make_unique<ApplicationStyler>(*application, m_resources);
    UseNumberFormatOf(QLocale());
}

void App::OnFrameworkInitializationCompleted()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // ApplyConfiguredLook dereferences the theme manager, so this comes first; the window is
    // created after both and starts with the configured look.
    m_themeManager = std::make_unique<harkel::ui::ThemeManager>(m_resources, m_userThemesDirectory);
    ApplyConfiguredLook(UserConfig::Load(m_configPath));
    harkel::ui::MainWindow::Environment environment;
    environment.ConfigPath = m_configPath; // the settings file this App read
    m_mainWindow = std::make_unique<harkel::ui::MainWindow>(std::move(environment));
    m_mainWindow->show();
}

bool App::EndRun()
{
    // Read before the reset below destroys the window that supplies it. Without a window or an
    // exit deadline, the drain gets one second.
    const QDeadlineTimer deadline = m_mainWindow && m_mainWindow->ExitDeadline()
                                        ? *m_mainWindow->ExitDeadline()
                                        : QDeadlineTimer(std::chrono::seconds(1));
    m_mainWindow.reset();
    return RunQueuedWorkToItsEnd(deadline);
}

void App::ApplyConfiguredLook(const UserConfig& config)
{
    harkel::ui::ThemeManager& themes = *m_themeManager;
    QString ignored;
    // "Dark" in any letter case skips the call. The result of applying another theme is dropped,
    // so a failure doesn't end the startup.
    if (!config.ThemeName ||
        config.ThemeName->compare(QLatin1String("Dark"), Qt::CaseInsensitive) != 0)
        themes.TryApplyTheme(config.ThemeName.value_or(QString()), ignored);

    const DensityPreset density = ConfiguredDensity(config);
    if (density == DensityPreset::Comfortable)
        return;
    const DensityPreset previous = themes.Density();
    themes.SetDensity(density);
    // The current theme is applied again under the new density; if that fails, the former density
    // is restored.
    if (!themes.TryApplyTheme(themes.CurrentThemeName(), ignored))
        themes.SetDensity(previous);
}

void App::UseNumberFormatOf(const QLocale& locale)
{
    // toStdString gives UTF-8, so a sign outside ASCII takes several bytes.
    core::ByteFormatter::SetCurrentFormat({.DecimalSeparator = locale.decimalPoint().toStdString(),
                                           .NegativeSign = locale.negativeSign().toStdString()});
}

} // namespace harkel::ui
