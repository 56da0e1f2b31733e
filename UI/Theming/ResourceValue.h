#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <variant>

namespace harkel::ui {

// The value kinds a theme entry can hold. Lengths are in device-independent pixels.

struct Thickness
{
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;

    bool operator==(const Thickness&) const = default;
};

struct CornerRadius
{
    double TopLeft = 0;
    double TopRight = 0;
    double BottomRight = 0;
    double BottomLeft = 0;

    bool operator==(const CornerRadius&) const = default;
};

// Family names in the order they are tried; the embedded Inter font is plainly "Inter".
struct FontFamily
{
    QStringList Names;

    bool operator==(const FontFamily&) const = default;
};

// An immutable solid-colour brush at opacity 1 (the colour itself may carry alpha).
struct SolidColorBrush
{
    QColor Color;

    bool operator==(const SolidColorBrush&) const = default;
};

// Colour, number, text, thickness, corner radius, font family or brush.
using ResourceValue =
    std::variant<QColor, double, QString, Thickness, CornerRadius, FontFamily, SolidColorBrush>;

} // namespace harkel::ui
