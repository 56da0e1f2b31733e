#pragma once

#include "UI/Theming/DensityPreset.h"
#include "UI/Theming/ThemeInfo.h"
#include "UI/Util/UserConfig.h"
#include "UI/ViewModels/AsyncRelayCommand.h"
#include "UI/ViewModels/ViewModelBase.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace harkel::ui {

// The settings dialog's data: theme, density, scan worker count and the two scan options.
// Every change is applied and saved at once (there is no OK or Cancel): the view model keeps
// its own copy of the settings, replaces it by a changed copy on each accepted change and hands
// that copy to SaveConfig. A theme or density that fails to apply keeps the previous choice,
// announces the property all the same (so the dialog shows the choice in force again) and
// reports the error; nothing is saved then.
//
// It knows no theme manager, file or window: everything outside goes through the callbacks.
// Error dialogs are started and not awaited, so a setter returns while its dialog is open (a
// failure of that dialog goes to the crash log as unobserved).
//
// UI thread only.
class SettingsViewModel final : public ViewModelBase
{
    Q_OBJECT

public:
    // The names this view model announces its properties by.
    static inline const QString ThemesProperty = QStringLiteral("Themes");
    static inline const QString SelectedThemeProperty = QStringLiteral("SelectedTheme");
    static inline const QString SelectedDensityProperty = QStringLiteral("SelectedDensity");
    static inline const QString WorkerCountTextProperty = QStringLiteral("WorkerCountText");
    static inline const QString FollowSymlinksProperty = QStringLiteral("FollowSymlinks");
    static inline const QString CrossFilesystemBoundariesProperty =
        QStringLiteral("CrossFilesystemBoundaries");

    QStringList AnnouncedProperties() const override
    {
        return {ThemesProperty,          SelectedThemeProperty,  SelectedDensityProperty,
                WorkerCountTextProperty, FollowSymlinksProperty, CrossFilesystemBoundariesProperty};
    }

    struct ImportResult
    {
        std::optional<QString> ThemeName; // the imported theme's name, on success
        std::optional<QString> Error;     // the reason, on failure
    };

    // Empty functions are absent. Without ApplyTheme or ApplyDensity every choice applies;
    // without SaveConfig nothing is written; without ShowError failures are silent; the import
    // needs both PickThemeFile and ImportTheme.
    struct Callbacks
    {
        // Applies a theme by name: absent on success, else the error text.
        std::function<std::optional<QString>(const QString& name)> ApplyTheme;
        std::function<void(const UserConfig& config)> SaveConfig;
        std::function<QCoro::Task<>(const QString& title, const QString& message)> ShowError;
        // Applies a density: absent on success, else the error text.
        std::function<std::optional<QString>(DensityPreset preset)> ApplyDensity;
        // Asks for a theme file: its path, or absent.
        std::function<QCoro::Task<std::optional<QString>>()> PickThemeFile;
        // Copies a theme file into the user's themes. It reads a file the user picked, which
        // may sit on a slow or dead disk: the task must do that off the UI thread.
        std::function<QCoro::Task<ImportResult>(const QString& path)> ImportTheme;
        // The themes as they are listed now.
        std::function<QList<ThemeInfo>()> ListThemes;
    };

    // Selects the configured theme (ignoring case; else the first listed, absent for no list)
    // and the configured density (Comfortable when unreadable) without applying or announcing
    // anything.
    SettingsViewModel(UserConfig config, QList<ThemeInfo> themes, Callbacks callbacks,
                      QObject* parent = nullptr);

    // The current copy of the settings: the last one handed to SaveConfig.
    const UserConfig& Config() const { return m_config; }

    const QList<ThemeInfo>& Themes() const { return m_themes; }
    void SetThemes(QList<ThemeInfo> themes);

    const std::optional<ThemeInfo>& SelectedTheme() const { return m_selectedTheme; }
    // Applies and saves a theme; absent, the selected one or one of the same name (case
    // counts) is ignored.
    void SetSelectedTheme(std::optional<ThemeInfo> theme);

    // Compact, Comfortable, Spacious.
    static const QList<DensityPreset>& DensityOptions();
    DensityPreset SelectedDensity() const { return m_selectedDensity; }
    void SetSelectedDensity(DensityPreset preset);

    // The worker-count box as typed. Each change saves: a positive 32-bit integer (blanks
    // around and a sign allowed) becomes the override, anything else means automatic. The text
    // itself is kept as typed.
    const QString& WorkerCountText() const { return m_workerCountText; }
    void SetWorkerCountText(const QString& text);

    bool FollowSymlinks() const { return m_followSymlinks; }
    void SetFollowSymlinks(bool value);
    bool CrossFilesystemBoundaries() const { return m_crossFilesystemBoundaries; }
    void SetCrossFilesystemBoundaries(bool value);

    // Picks a theme file, imports it, lists the themes again and selects (applies, saves) the
    // imported theme, applying it anew when it is the selected one. Executable only with both
    // PickThemeFile and ImportTheme, and not while an import runs.
    AsyncRelayCommand* ImportThemeCommand() const { return m_importThemeCommand; }

    // The worker-count override a text means: absent for automatic.
    static std::optional<int> ParseWorkerCount(const QString& text);

private:
    QCoro::Task<> ImportThemeAsync();
    void ShowImported(const ImportResult& imported);
    // Applies the theme; selects and saves it on success, else reports.
    void ApplyTheme(const ThemeInfo& theme);
    void Save(UserConfig config);
    void ReportError(const QString& title, const QString& message);

    Callbacks m_callbacks;
    UserConfig m_config;
    QList<ThemeInfo> m_themes;
    std::optional<ThemeInfo> m_selectedTheme;
    DensityPreset m_selectedDensity = DensityPreset::Comfortable;
    QString m_workerCountText;
    bool m_followSymlinks = false;
    bool m_crossFilesystemBoundaries = true;
    AsyncRelayCommand* m_importThemeCommand; // child
};

} // namespace harkel::ui
