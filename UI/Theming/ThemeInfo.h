#pragma once

#include <QString>
#include <optional>

namespace harkel::ui {

// One theme as listed by ThemeManager::EnumerateThemes: a bundled one (embedded in the program)
// or a user's theme file. A plain value; equal when all five members are equal.
struct ThemeInfo
{
    // The bundled resource name's last part before ".axaml", or the user file's base name.
    QString Name;
    bool IsBundled = false;
    std::optional<QString> BundledResourceName; // bundled themes only
    std::optional<QString> FilePath;            // user themes only
    std::optional<QString> ExplicitDisplayName; // the theme's own "DisplayName" entry, trimmed

    // ExplicitDisplayName when it is not blank; else Name with a blank before every upper-case
    // letter that follows a lower-case one ("SolarizedDark" shows as "Solarized Dark").
    QString DisplayName() const;

    QString ToString() const;

    bool operator==(const ThemeInfo&) const = default;
};

} // namespace harkel::ui
