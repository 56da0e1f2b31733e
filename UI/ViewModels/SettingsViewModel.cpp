/*
 * Turns edits of the settings into callback calls and changed copies of m_config. Theme and
 * density go through their apply callback first and are stored only when it returns no error; the
 * worker count and the two switches are stored straight through SetField. These paths meet in
 * Save, which replaces m_config before handing it out, so the next With... call builds on the
 * earlier changes. The theme import is a coroutine that finishes in ShowImported, which joins the
 * same route as a choice made by hand.
 */
#include "UI/ViewModels/SettingsViewModel.h"

#include "UI/Util/CrashLogger.h"

#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <limits>

namespace harkel::ui {
namespace {

// Lets an error dialog run on after its starter returned; its failure is logged, not lost.
QCoro::Task<> RunUnawaited(QCoro::Task<> task)
{
    // The task is a by-value parameter, so this coroutine's frame owns it until it ends. With no
    // one awaiting the wrapper, an exception that left it would reach nobody.
    try {
        co_await task;
    } catch (...) {
        CrashLogger::LogUnobserved(std::current_exception());
    }
}

bool SameNameIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

SettingsViewModel::SettingsViewModel(UserConfig config, QList<ThemeInfo> themes,
                                     Callbacks callbacks, QObject* parent)
    : ViewModelBase(parent), m_callbacks(std::move(callbacks)), m_config(std::move(config)),
      m_themes(std::move(themes))
{
    for (const ThemeInfo& theme : m_themes) {
        if (m_config.ThemeName && SameNameIgnoringCase(theme.Name, *m_config.ThemeName)) {
            m_selectedTheme = theme;
            break;
        }
    }
    if (!m_selectedTheme && !m_themes.isEmpty())
        m_selectedTheme = m_themes.first();

    if (m_config.DensityPreset) {
        if (const auto preset = ParseDensityPreset(*m_config.DensityPreset))
            m_selectedDensity = *preset;
    }
    // Without an override the text stays empty, which ParseWorkerCount reads as automatic.
    if (m_config.WorkerCountOverride)
        m_workerCountText = QString::number(*m_config.WorkerCountOverride);
    m_followSymlinks = m_config.FollowSymlinks;
    m_crossFilesystemBoundaries = m_config.CrossFilesystemBoundaries;

    m_importThemeCommand = new AsyncRelayCommand(
        [this] { return ImportThemeAsync(); },
        [this] { return m_callbacks.PickThemeFile && m_callbacks.ImportTheme; }, this);
}

void SettingsViewModel::SetThemes(QList<ThemeInfo> themes)
{
    // Replaces the list only: the selected theme stays as it is, even when the new list lacks it.
    SetField(m_themes, std::move(themes), ThemesProperty);
}

void SettingsViewModel::SetSelectedTheme(std::optional<ThemeInfo> theme)
{
    if (!theme)
        return;
    // An equal name is enough to stop here, even if other fields differ. ShowImported therefore
    // calls ApplyTheme directly when the selected theme was replaced.
    if (m_selectedTheme && (*m_selectedTheme == *theme || m_selectedTheme->Name == theme->Name))
        return;
    ApplyTheme(*theme);
}

const QList<DensityPreset>& SettingsViewModel::DensityOptions()
{
    static const QList<DensityPreset> options{DensityPreset::Compact, DensityPreset::Comfortable,
                                              DensityPreset::Spacious};
    return options;
}

void SettingsViewModel::SetSelectedDensity(DensityPreset preset)
{
    if (preset == m_selectedDensity)
        return;
    const std::optional<QString> error =
        m_callbacks.ApplyDensity ? m_callbacks.ApplyDensity(preset) : std::nullopt;
    if (error) {
        OnPropertyChanged(SelectedDensityProperty);
        ReportError(QStringLiteral("Couldn't apply density"), *error);
        return;
    }
    // Stored before the announcement, which is synchronous: a receiver that reads
    // SelectedDensity() must get the new preset.
    m_selectedDensity = preset;
    OnPropertyChanged(SelectedDensityProperty);
    Save(m_config.WithDensityPreset(DensityPresetName(preset)));
}

void SettingsViewModel::SetWorkerCountText(const QString& text)
{
    // SetField announces before Save runs, so a receiver that reads Config() during the signal
    // still finds the old override.
    if (!SetField(m_workerCountText, text, WorkerCountTextProperty))
        return;
    Save(m_config.WithWorkerCountOverride(ParseWorkerCount(text)));
}

void SettingsViewModel::SetFollowSymlinks(bool value)
{
    // A control that writes the announced value back ends here, since the field already equals it,
    // and causes no second save.
    if (SetField(m_followSymlinks, value, FollowSymlinksProperty))
        Save(m_config.WithFollowSymlinks(value));
}

void SettingsViewModel::SetCrossFilesystemBoundaries(bool value)
{
    if (SetField(m_crossFilesystemBoundaries, value, CrossFilesystemBoundariesProperty))
        Save(m_config.WithCrossFilesystemBoundaries(value));
}

std::optional<int> SettingsViewModel::ParseWorkerCount(const QString& text)
{
    // A plain integer: an optional sign (the locale's or ASCII), then decimal digits only.
    const QString trimmed = text.trimmed();
    const QLocale locale;
    // A view into trimmed, which must outlive it; stripping a sign moves the view and copies
    // nothing.
    QStringView digits(trimmed);
    bool negative = false;
    // At most one minus is taken: for "--4" the second "-" stays and fails the digit check. An
    // empty sign is skipped because every text starts with it.
    for (const QString& sign : {locale.negativeSign(), QStringLiteral("-")}) {
        if (!negative && !sign.isEmpty() && digits.startsWith(sign)) {
            digits = digits.mid(sign.size());
            negative = true;
        }
    }
    // No plus is looked for after a minus, so "-+4" is refused as well.
    if (!negative) {
        for (const QString& sign : {locale.positiveSign(), QStringLiteral("+")}) {
            if (!sign.isEmpty() && digits.startsWith(sign)) {
                digits = digits.mid(sign.size());
                break;
            }
        }
    }
    // Reached for blank text and for a sign alone.
    if (digits.isEmpty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : digits) {
        // Compares with ASCII digits, so digits of other scripts and group separators, as in
        // "1,000", give automatic.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Before this step value is at most 2147483647, so ten times that plus a digit fits 64
        // bits. "2147483648" is refused at its last digit, and longer input cannot overflow.
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt; // out of range, whatever the sign: automatic either way
    }
    if (negative || value < 1)
        return std::nullopt;
    return static_cast<int>(value);
}

QCoro::Task<> SettingsViewModel::ImportThemeAsync()
{
    // Calling an empty std::function throws, so the command's condition is checked here too.
    if (!m_callbacks.PickThemeFile || !m_callbacks.ImportTheme)
        co_return;
    // The view model may be destroyed while the picker or the import is pending. After each
    // co_await, self is tested before a member is touched.
    QPointer<SettingsViewModel> self(this);
    QCoro::Task<std::optional<QString>> picking = m_callbacks.PickThemeFile();
    const std::optional<QString> path = co_await picking;
    if (!self || !path)
        co_return;
    QCoro::Task<ImportResult> importing = m_callbacks.ImportTheme(*path);
    const ImportResult imported = co_await importing;
    if (self)
        self->ShowImported(imported);
}

void SettingsViewModel::ShowImported(const ImportResult& imported)
{
    if (imported.Error) {
        ReportError(QStringLiteral("Couldn't import theme"), *imported.Error);
        return;
    }
    // Listed before the search below, as a newly imported theme is not in the old list.
    if (m_callbacks.ListThemes)
        SetThemes(m_callbacks.ListThemes());
    if (!imported.ThemeName)
        return;
    const auto found = std::find_if(m_themes.cbegin(), m_themes.cend(), [&](const ThemeInfo& t) {
        return SameNameIgnoringCase(t.Name, *imported.ThemeName);
    });
    if (found == m_themes.cend())
        return;
    // A copy, because ApplyTheme runs callbacks and announcements that may replace m_themes and
    // leave found dangling.
    const ThemeInfo theme = *found;
    // The selected theme's file may have just been replaced: apply it again.
    if (m_selectedTheme && SameNameIgnoringCase(m_selectedTheme->Name, theme.Name))
        ApplyTheme(theme);
    else
        SetSelectedTheme(theme);
}

void SettingsViewModel::ApplyTheme(const ThemeInfo& theme)
{
    const std::optional<QString> error =
        m_callbacks.ApplyTheme ? m_callbacks.ApplyTheme(theme.Name) : std::nullopt;
    if (error) {
        OnPropertyChanged(SelectedThemeProperty);
        ReportError(QStringLiteral("Couldn't apply theme"), *error);
        return;
    }
    m_selectedTheme = theme;
    OnPropertyChanged(SelectedThemeProperty);
    Save(m_config.WithThemeName(theme.Name));
}

void SettingsViewModel::Save(UserConfig config)
{
    // Stored even without SaveConfig, so later changes still build on this one.
    m_config = std::move(config);
    if (m_callbacks.SaveConfig)
        m_callbacks.SaveConfig(m_config);
}

void SettingsViewModel::ReportError(const QString& title, const QString& message)
{
    if (!m_callbacks.ShowError)
        return;
    QCoro::Task<> shown = m_callbacks.ShowError(title, message);
    // The wrapper's frame takes the task over; dropping the wrapper's own task here does not stop
    // it.
    RunUnawaited(std::move(shown));
}

} // namespace harkel::ui
