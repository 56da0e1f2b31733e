#pragma once

#include "UI/Theming/ResourceValue.h"

namespace harkel::ui {

// Parsers for the text forms of theme values. Each takes the text as it stands (callers trim
// where the format says so) and throws ThemeException with its own message on bad input.
//
//   colour:         #rgb, #argb, #rrggbb, #aarrggbb, or a named colour in any case (Red,
//   transparent) number:         invariant form: optional sign, digits with optional "," group
//   separators,
//                   optional "." and fraction, optional exponent; too large reads as infinity
//   thickness:      1, 2 (left/right, top/bottom) or 4 (left, top, right, bottom) numbers
//   corner radius:  1, 2 (top, bottom) or 4 (top-left, top-right, bottom-right, bottom-left)
//   font family:    comma-separated family names; "source#Name" names the family Name from a
//                   font source ("fonts:Inter#Inter" is the embedded Inter)
//
// The list forms separate their numbers by commas or blanks and take no group separators.
class ResourceValueParser
{
public:
    static QColor ParseColor(const QString& text);
    static double ParseNumber(const QString& text);
    static Thickness ParseThickness(const QString& text);
    static CornerRadius ParseCornerRadius(const QString& text);
    static FontFamily ParseFontFamily(const QString& text);
};

} // namespace harkel::ui
