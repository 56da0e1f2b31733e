/*
 * Picks a tile's fill from its depth and name alone, so the same tile keeps its colour across
 * layouts while the palette stays the same.
 */
#include "UI/Treemap/TreemapPalette.h"

#include <algorithm>

namespace harkel::ui {

QColor TreemapPalette::Resolve(std::int32_t depth, QStringView name,
                               std::span<const QColor> palette)
{
    if (palette.empty())
        return QColor::fromRgba(0xFF808080);
    const auto n = static_cast<std::int64_t>(palette.size());
    // With 5 colours, depth 7 gives 2 and depth -1 gives (-1 + 5) % 5 = 4.
    const auto band = ((depth % n) + n) % n; // never negative
    const std::uint32_t hash = FnvHash(name);
    // The cast comes before the subtraction because unsigned arithmetic would wrap below 8; a
    // remainder of 3 gives -0.05.
    const double change = (static_cast<int>(hash % 17) - 8) / 100.0;
    return AdjustLightness(palette[static_cast<std::size_t>(band)], change);
}

std::uint32_t TreemapPalette::FnvHash(QStringView text)
{
    std::uint32_t hash = 2166136261u;
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return hash;
}

QColor TreemapPalette::AdjustLightness(const QColor& color, double change)
{
    const QColor hsl = color.toHsl();
    const double lightness = std::clamp(hsl.lightnessF() + change, 0.0, 1.0);
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, hsl.alphaF()).toRgb();
}

} // namespace harkel::ui
