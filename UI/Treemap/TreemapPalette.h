#pragma once

#include <QColor>
#include <QStringView>
#include <cstdint>
#include <span>

namespace harkel::ui {

// Fill colours of the treemap: one colour per nesting depth from the theme's palette, made a
// little lighter or darker by a hash of the tile's name so that neighbours are told apart.
//
// Stateless; any thread.
class TreemapPalette
{
public:
    // palette[depth mod n] with its HSL lightness moved by one of -0.08, -0.07, ..., +0.08
    // chosen by the name's hash; opaque mid grey for an empty palette.
    static QColor Resolve(std::int32_t depth, QStringView name, std::span<const QColor> palette);

    // 32-bit FNV-1a over the text's UTF-16 code units, one whole unit per step.
    static std::uint32_t FnvHash(QStringView text);

    // The colour with its HSL lightness moved by change and clamped into [0, 1]; hue,
    // saturation and alpha kept.
    static QColor AdjustLightness(const QColor& color, double change);
};

} // namespace harkel::ui
