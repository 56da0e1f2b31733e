#include "UI/App.h"

#include "Core/Platform/AsyncResult.h"
#include "Core/Platform/ByteFormatter.h"
#include "Support/Qt/QtPrinting.h"
#include "Support/ScanTestHelpers.h"
#include "Support/TempDir.h"
#include "UI/MainWindow.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Theming/ThemeManager.h"
#include "UI/Util/AwaitCore.h"
#include "UI/Util/PoolJob.h"
#include "UI/Util/UserConfig.h"
#include "UI/Util/Widgets/ApplicationStyler.h"

#include <QApplication>
#include <QLocale>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

using core::ByteFormatter;

// Start-up against the test's own resources, settings file and user themes folder.
class AppTest : public testing::Test
{
protected:
    void WriteSettings(std::optional<QString> theme, std::optional<QString> density) const
    {
        UserConfig::Save(
            UserConfig{}.WithThemeName(std::move(theme)).WithDensityPreset(std::move(density)),
            SettingsPath());
    }

    void WriteUserTheme(const std::string& fileName, const std::string& text) const
    {
        m_dir.WriteFile("themes/" + fileName, text);
    }

    QString SettingsPath() const
    {
        return QString::fromStdString(m_dir.PathString()) + "/Harkel/settings.json";
    }
    QString ThemesPath() const { return QString::fromStdString(m_dir.PathString()) + "/themes"; }

    std::optional<double> Resource(const QString& key) const
    {
        return m_resources.Get<double>(key);
    }

    test::TempDir m_dir;
    ApplicationResources m_resources;
    App m_app{m_resources, SettingsPath(), ThemesPath()};
};

TEST_F(AppTest, AppliesTheConfiguredThemeAndDensity)
{
    const struct
    {
        std::optional<QString> Theme;
        std::optional<QString> Density;
        bool Applied; // a theme file was applied over the compiled dark look
        QString CurrentTheme;
        int DensityValue;
        double RowMinHeight;
        ThemeVariant Variant = ThemeVariant::Dark;
    } cases[] = {
        {"Dark", "Comfortable", false, "Dark", 1, 32},
        {"dark", "comfortable", false, "Dark", 1, 32},
        {"DARK", "compact", true, "Dark", 0, 19.2},
        {"NoSuchTheme", "Spacious", true, "Dark", 2, 44.8},
        {"Dark", "2", true, "Dark", 2, 44.8},
        {"Dark", " 0 ", true, "Dark", 0, 19.2},
        {"Dark", "Roomy", false, "Dark", 1, 32},
        {"Dark", std::nullopt, false, "Dark", 1, 32},
        {"Dark", "7", true, "Dark", 7, 32},
        {"solarizedlight", "Comfortable", true, "SolarizedLight", 1, 32, ThemeVariant::Light},
        {"Light", "Compact", true, "Light", 0, 19.2, ThemeVariant::Light},
        {std::nullopt, "Comfortable", false, "Dark", 1, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Theme.value_or("(absent)").toStdString() + " / " +
                     c.Density.value_or("(absent)").toStdString());
        ApplicationResources resources;
        WriteSettings(c.Theme, c.Density);
        App app(resources, SettingsPath(), ThemesPath());

        app.OnFrameworkInitializationCompleted();

        ASSERT_NE(app.ThemeManager(), nullptr);
        EXPECT_EQ(app.ThemeManager()->CurrentThemeName(), c.CurrentTheme);
        EXPECT_EQ(static_cast<int>(app.ThemeManager()->Density()), c.DensityValue);
        EXPECT_EQ(resources.MergedDictionaries().size(), c.Applied ? 2 : 1);
        EXPECT_EQ(resources.Get<double>("DensityRowMinHeight"), c.RowMinHeight);
        // Only an applied theme carries the tree rows' height; the compiled look leaves Qt's.
        EXPECT_EQ(resources.Get<double>("TreeViewItemMinHeight"),
                  c.Applied ? std::optional(c.RowMinHeight) : std::nullopt);
        EXPECT_EQ(resources.RequestedThemeVariant(), c.Variant);
    }
}

TEST_F(AppTest, DarkIsNotReadFromAnyFileWhenNothingNeedsIt)
{
    // A user theme named Dark replaces the bundled one; a broken one shows any attempt to read it.
    WriteUserTheme("dark.axaml", "<ResourceDictionary><unclosed></ResourceDictionary>");

    WriteSettings("Dark", "Comfortable");
    m_app.OnFrameworkInitializationCompleted();
    EXPECT_EQ(m_resources.MergedDictionaries().size(), 1);
}

TEST_F(AppTest, DensityGoesBackWhenTheThemeCannotBeAppliedAtIt)
{
    WriteUserTheme("dark.axaml", "<ResourceDictionary><unclosed></ResourceDictionary>");
    WriteSettings("Dark", "Compact");

    m_app.OnFrameworkInitializationCompleted();

    EXPECT_EQ(m_app.ThemeManager()->Density(), DensityPreset::Comfortable);
    EXPECT_EQ(m_resources.MergedDictionaries().size(), 1);
    EXPECT_EQ(Resource("DensityRowMinHeight"), 32);
}

TEST_F(AppTest, MissingOrRejectedSettingsApplyNothing)
{
    m_app.OnFrameworkInitializationCompleted();
    EXPECT_EQ(m_resources.MergedDictionaries().size(), 1);

    m_dir.WriteFile("Harkel/settings.json", R"({"ThemeName": "Light", "DensityPreset": 2})");
    ApplicationResources resources;
    App app(resources, SettingsPath(), ThemesPath());
    app.OnFrameworkInitializationCompleted();
    EXPECT_EQ(resources.MergedDictionaries().size(), 1);
    EXPECT_EQ(app.ThemeManager()->CurrentThemeName(), "Dark");
}

TEST_F(AppTest, StartUpShowsTheMainWindowInTheConfiguredLook)
{
    const QColor before = QApplication::palette().color(QPalette::Window);
    WriteSettings("Light", "Comfortable");
    {
        ApplicationResources resources;
        App app(resources, SettingsPath(), ThemesPath());
        EXPECT_EQ(App::Current(), &app);
        EXPECT_EQ(app.ThemeManager(), nullptr);
        EXPECT_EQ(app.MainWindow(), nullptr);

        app.Initialize();
        const QColor dark = QApplication::palette().color(QPalette::Window);
        app.OnFrameworkInitializationCompleted();

        ASSERT_NE(app.MainWindow(), nullptr);
        EXPECT_TRUE(app.MainWindow()->isVisible());
        EXPECT_EQ(app.MainWindow()->windowTitle(), "Harkel");
        EXPECT_EQ(app.ThemeManager()->UserThemesDirectory(), ThemesPath());
        // Styled from this App's resources: the compiled dark look, then the applied theme.
        const QColor light = app.MainWindow()->palette().color(QPalette::Window);
        EXPECT_EQ(light, ApplicationStyler::BuildPalette(resources).color(QPalette::Window));
        EXPECT_LT(dark.lightness(), 80);
        EXPECT_GT(light.lightness(), 180);
    }
    // The App's end puts the application's own look back, and the earlier App is current again.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), before);
    EXPECT_EQ(App::Current(), &m_app);
}

// Waits twice for a pool job, the first one held at the gate; sets `ended` when its frame goes.
QCoro::Task<> AppTestWaitForJobs(std::shared_ptr<test::Gate> gate, std::shared_ptr<bool> ended)
{
    struct Flag
    {
        std::shared_ptr<bool> Ended;
        ~Flag() { *Ended = true; }
    } flag{std::move(ended)};
    for (int job = 0; job < 2; ++job) {
        core::AsyncResultSource<void> source;
        core::AsyncResult<void> done = source.Result();
        PoolJob::Start([source, gate = job == 0 ? gate : nullptr]() mutable {
            if (gate)
                gate->Pass();
            source.SetValue();
        });
        co_await AwaitCore(std::move(done));
    }
}

// Once the event loop has ended, a task still waiting would never resume, and what its frame
// holds would never be freed: the end of the run delivers its resumption, waits for the job it
// then starts and delivers that one too, with the main window gone. A job stuck past the budget
// makes it give up.
TEST_F(AppTest, EndRunLetsWaitingTasksAndTheirJobsEnd)
{
    m_app.Initialize();
    m_app.OnFrameworkInitializationCompleted();
    auto gate = std::make_shared<test::Gate>();
    auto ended = std::make_shared<bool>(false);
    AppTestWaitForJobs(gate, ended);
    gate->WaitArrived();
    EXPECT_FALSE(*ended);
    gate->Open();
    EXPECT_TRUE(m_app.EndRun());
    EXPECT_TRUE(*ended);
    EXPECT_EQ(m_app.MainWindow(), nullptr);

    test::Gate stuck;
    PoolJob::Start([&stuck] { stuck.Pass(); });
    stuck.WaitArrived();
    EXPECT_FALSE(m_app.EndRun());
    stuck.Open();
    QThreadPool::globalInstance()->waitForDone();
}

TEST_F(AppTest, ByteCountsTakeTheLocalesNumberSymbols)
{
    const ByteFormatter::NumberFormat savedFormat = ByteFormatter::CurrentFormat();
    const QLocale savedLocale;
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));

    m_app.Initialize();
    const std::string negative = ByteFormatter::Format(-1536);
    const std::string positive = ByteFormatter::Format(1536);

    QLocale::setDefault(savedLocale);
    ByteFormatter::SetCurrentFormat(savedFormat);
    EXPECT_EQ(positive, "1,5 KB");
    EXPECT_EQ(negative, "\u22121536,0 B"); // Swedish writes a minus sign, not a hyphen
}

} // namespace
} // namespace harkel::ui
