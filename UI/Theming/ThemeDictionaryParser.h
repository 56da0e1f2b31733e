#pragma once

#include "UI/Theming/ResourceDictionary.h"

namespace harkel::ui {

// Turns the text of a theme file into a ResourceDictionary.
//
// A theme file is an XML document whose root element is <ResourceDictionary>; each direct child
// is one entry, keyed by its x:Key (XAML language namespace), and its local name gives the kind:
//
//   <Color x:Key="…">#1a1a1a</Color>                          colour
//   <x:Double x:Key="…">14</x:Double>                          number
//   <x:String x:Key="…">Dark</x:String>                        text, verbatim
//   <Thickness x:Key="…">10,4</Thickness>                      thickness
//   <CornerRadius x:Key="…">4</CornerRadius>                   corner radius
//   <FontFamily x:Key="…">fonts:Inter#Inter</FontFamily>       font family
//   <SolidColorBrush x:Key="…" Color="#0a0a0a" />             brush of its own colour, or
//   <SolidColorBrush x:Key="…" Color="{StaticResource Key}" /> brush of a Color entry of the file
//
// Brush references are resolved after the whole file, so they may point forward. Any fault
// fails the whole text; nothing of it is used.
//
// Stateless and thread-safe.
class ThemeDictionaryParser
{
public:
    // Throws ThemeException with the message that names the offending entry.
    static ResourceDictionary Parse(const QString& text);
};

} // namespace harkel::ui
