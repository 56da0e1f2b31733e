#pragma once

#include <QString>
#include <optional>

namespace harkel::ui {

// How roomy the controls are: scales the theme's density paddings and the row height.
// Other values than the three named ones can occur (a number in the settings file); they
// behave like Comfortable.
enum class DensityPreset : int
{
    Compact = 0,
    Comfortable = 1,
    Spacious = 2,
};

// Compact 0.6, Spacious 1.4, anything else 1.0.
double Scale(DensityPreset preset);

// A preset's name ("Compact", "Comfortable", "Spacious") in any case, or a decimal integer taken
// as the value, blanks around either allowed; null for anything else.
std::optional<DensityPreset> ParseDensityPreset(const QString& text);

// "Compact", "Comfortable" or "Spacious"; the number for any other value.
QString DensityPresetName(DensityPreset preset);

} // namespace harkel::ui
