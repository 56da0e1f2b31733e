/*
 * Builds the dark theme's dictionary in code, so it needs no theme file to be read. Build fills it
 * with colours first, then with brushes that look those colours up, then with fonts, sizes and
 * spacings. Dictionary runs Build once and hands out the same immutable result on each call.
 */
#include "UI/Theming/CompiledDarkTheme.h"

namespace harkel::ui {
namespace {

ResourceDictionary Build()
{
    ResourceDictionary d;
    // The text is parsed at run time: "#1a1a1a" becomes red, green and blue of 26 each.
    const auto color = [&d](const char* key, const char* hex) {
        d.Set(QLatin1String(key), QColor::fromString(QLatin1String(hex)));
    };
    // A brush over a colour set above. A misspelt colour key gives black rather than a crash
    // at start-up; the comparison with the bundled Dark theme in the tests catches it.
    const auto brush = [&d](const char* key, const char* colorKey) {
        const QColor* value = d.FindAs<QColor>(QLatin1String(colorKey));
        d.Set(QLatin1String(key), SolidColorBrush{value ? *value : QColor(Qt::black)});
    };
    // The double parameter turns a literal such as 11 into the kind that Get<double> looks for.
    const auto number = [&d](const char* key, double value) { d.Set(QLatin1String(key), value); };

    color("ColorBackgroundPrimary", "#1a1a1a");
    color("ColorBackgroundPanel", "#252525");
    color("ColorBackgroundToolbar", "#1e1e1e");
    color("ColorBackgroundStatus", "#1a1a1a");
    color("ColorSplitter", "#181818");
    color("ColorTextPrimary", "#dddddd");
    color("ColorTextMuted", "#888888");
    color("ColorTextWarning", "#e0a050");
    color("ColorAccent", "#63106f");
    color("ColorBorderSubtle", "#333333");

    color("SystemAccentColor", "#63106f");
    color("SystemAccentColorLight1", "#82408c");
    color("SystemAccentColorLight2", "#a170a9");
    color("SystemAccentColorLight3", "#b993be");
    color("SystemAccentColorDark1", "#4f0d59");
    color("SystemAccentColorDark2", "#3d0a45");
    color("SystemAccentColorDark3", "#2d0732");

    // These must come after the colours, because each brush copies the colour's value now. A later
    // dictionary that replaces only "ColorAccent" therefore leaves "BrushAccent" as it is.
    brush("BrushBackgroundPrimary", "ColorBackgroundPrimary");
    brush("BrushBackgroundPanel", "ColorBackgroundPanel");
    brush("BrushBackgroundToolbar", "ColorBackgroundToolbar");
    brush("BrushBackgroundStatus", "ColorBackgroundStatus");
    brush("BrushSplitter", "ColorSplitter");
    brush("BrushTextPrimary", "ColorTextPrimary");
    brush("BrushTextMuted", "ColorTextMuted");
    brush("BrushTextWarning", "ColorTextWarning");
    brush("BrushAccent", "ColorAccent");
    // Takes its colour from an entry with a different name, so a change to "ColorBorderSubtle"
    // here changes this brush too.
    brush("BrushProportionTrack", "ColorBorderSubtle");

    color("ColorTreemapPalette00", "#7a3145");
    color("ColorTreemapPalette01", "#8f6336");
    color("ColorTreemapPalette02", "#4a7a45");
    color("ColorTreemapPalette03", "#224a5d");
    color("ColorTreemapPalette04", "#54406e");
    color("ColorTreemapPalette05", "#6e3839");
    color("ColorTreemapPalette06", "#5d5e3a");
    color("ColorTreemapPalette07", "#3f3d56");
    color("ColorTreemapFreeSpace", "#242428");
    // The two border brushes have no colour entry of their own; their values are written in place.
    d.Set(QStringLiteral("BrushTreemapBorder"), SolidColorBrush{QColor::fromString("#0a0a0a")});
    d.Set(QStringLiteral("BrushTreemapHoverBorder"),
          SolidColorBrush{QColor::fromString("#3a3540")});

    d.Set(QStringLiteral("FontUI"), FontFamily{{QStringLiteral("Inter")}});
    // The order is the order of preference: Qt tries the next family when one isn't available.
    d.Set(QStringLiteral("FontMono"),
          FontFamily{{QStringLiteral("Cascadia Mono"), QStringLiteral("Consolas"),
                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")}});
    number("FontSizeSmall", 11);
    number("FontSizeMedium", 14);
    number("FontSizeLarge", 16);

    // Stored as Thickness, so Get<double> finds nothing under these keys; the entries set through
    // number are the reverse case.
    d.Set(QStringLiteral("DensityPadding"), Thickness{8, 8, 8, 8});
    d.Set(QStringLiteral("DensityPaddingButton"), Thickness{10, 4, 10, 4});
    d.Set(QStringLiteral("DensityPaddingButtonSmall"), Thickness{8, 4, 8, 4});
    d.Set(QStringLiteral("DensityPaddingDialogButton"), Thickness{14, 6, 14, 6});
    number("DensityRowMinHeight", 32);
    d.Set(QStringLiteral("CornerRadius"), CornerRadius{4, 4, 4, 4});
    d.Set(QStringLiteral("BorderWidth"), Thickness{1, 1, 1, 1});
    number("SplitterThickness", 4);
    number("TreemapInnerPadding", 4);

    // A plain string, not the ThemeVariant enum; storing it doesn't change the variant that
    // ApplicationResources holds.
    d.Set(QStringLiteral("ThemeVariant"), QStringLiteral("Dark"));
    return d;
}

} // namespace

std::shared_ptr<const ResourceDictionary> CompiledDarkTheme::Dictionary()
{
    // Built on the first call, and C++ guarantees that this initialisation runs only once even
    // with several threads. Callers share the one object, so its address stays the same and can
    // serve to identify it in the merged list.
    static const auto dictionary = std::make_shared<const ResourceDictionary>(Build());
    return dictionary;
}

} // namespace harkel::ui
