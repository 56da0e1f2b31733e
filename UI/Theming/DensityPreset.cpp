/*
 * Converts presets to a scale factor and to and from text. ParseDensityPreset takes its accepted
 * names from DensityPresetName, so the two stay in step, and a number written for an unnamed value
 * reads back as that value.
 */
#include "UI/Theming/DensityPreset.h"

#include <array>

namespace harkel::ui {
namespace {

constexpr std::array Named = {DensityPreset::Compact, DensityPreset::Comfortable,
                              DensityPreset::Spacious};

} // namespace

double Scale(DensityPreset preset)
{
    switch (preset) {
    case DensityPreset::Compact:
        return 0.6;
    case DensityPreset::Spacious:
        return 1.4;
    default:
        return 1.0;
    }
}

std::optional<DensityPreset> ParseDensityPreset(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const DensityPreset preset : Named) {
        if (trimmed.compare(DensityPresetName(preset), Qt::CaseInsensitive) == 0)
            return preset;
    }
    bool ok = false;
    // The number is not checked against the named values: "2" gives Spacious, while "7" gives a
    // preset of value 7 that Scale treats as 1.0. "1.5" fails here and ends as null.
    const int value = trimmed.toInt(&ok, 10);
    if (ok)
        return static_cast<DensityPreset>(value);
    return std::nullopt;
}

QString DensityPresetName(DensityPreset preset)
{
    switch (preset) {
    case DensityPreset::Compact:
        return QStringLiteral("Compact");
    case DensityPreset::Comfortable:
        return QStringLiteral("Comfortable");
    case DensityPreset::Spacious:
        return QStringLiteral("Spacious");
    }
    return QString::number(static_cast<int>(preset));
}

} // namespace harkel::ui
