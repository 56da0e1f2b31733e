#pragma once

namespace harkel::ui {

// The width of one column of the main window's content grid: a share of the space left
// (Star), a fixed size in pixels (Pixel), or the size of what the column holds (Auto, the
// splitters). A plain value.
struct GridLength
{
    enum class Unit
    {
        Pixel,
        Star,
        Auto,
    };

    Unit Kind = Unit::Pixel;
    double Value = 0; // pixels, or the star share; 0 for Auto

    static GridLength Pixels(double value) { return {Unit::Pixel, value}; }
    static GridLength Stars(double share = 1) { return {Unit::Star, share}; }
    static GridLength Automatic() { return {Unit::Auto, 0}; }

    bool IsPixel() const { return Kind == Unit::Pixel; }
    bool IsStar() const { return Kind == Unit::Star; }
    bool IsAuto() const { return Kind == Unit::Auto; }

    bool operator==(const GridLength&) const = default;
};

} // namespace harkel::ui
