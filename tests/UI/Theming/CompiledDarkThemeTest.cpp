/*
 * Compares the dark theme that is compiled into the program with the bundled theme texts, which
 * are read and parsed here. The compiled dictionary must equal the parsed dark theme, and then
 * serves as the yardstick for the keys and value kinds of the other three themes.
 */
#include "UI/Theming/CompiledDarkTheme.h"

#include "Support/Qt/QtPrinting.h"
#include "UI/Theming/ThemeDictionaryParser.h"
#include "UI/Theming/ThemeInfo.h"
#include "UI/Theming/ThemeManager.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

// Builds the description ThemeManager needs to find the text: "Dark" becomes
// Harkel.UI.Styles.Dark.axaml. Each call reads and parses the theme again.
ResourceDictionary BundledDictionary(const char* name)
{
    return ThemeDictionaryParser::Parse(ThemeManager::ReadThemeText(
        {name, true, QStringLiteral("Harkel.UI.Styles.%1.axaml").arg(name), std::nullopt,
         std::nullopt}));
}

// Sorted so that themes may list their entries in different orders.
QStringList SortedKeys(const ResourceDictionary& d)
{
    QStringList keys = d.Keys();
    keys.sort();
    return keys;
}

TEST(CompiledDarkThemeTest, EqualsTheBundledDarkTheme)
{
    EXPECT_EQ(*CompiledDarkTheme::Dictionary(), BundledDictionary("Dark"));
    EXPECT_EQ(CompiledDarkTheme::Dictionary()->Count(), 53);
}

// Every bundled theme defines the same 53 keys with the same kinds, so any key the views look
// up resolves in each of them.
TEST(CompiledDarkThemeTest, EveryBundledThemeHasTheSameKeysAndKinds)
{
    const ResourceDictionary& dark = *CompiledDarkTheme::Dictionary();
    for (const char* name : {"Light", "SolarizedDark", "SolarizedLight"}) {
        SCOPED_TRACE(name);
        const ResourceDictionary theme = BundledDictionary(name);
        // This has to be fatal: the loop below dereferences Find(key) in both dictionaries, which
        // is only valid when both have the key.
        ASSERT_EQ(SortedKeys(theme), SortedKeys(dark));
        for (const QString& key : dark.Keys())
            EXPECT_EQ(theme.Find(key)->index(), dark.Find(key)->index()) << key.toStdString();
        EXPECT_EQ(theme.FindAs<QString>("DisplayName"), nullptr);
        // Brushes over the theme's own colours, not the dark ones.
        EXPECT_EQ(theme.FindAs<SolidColorBrush>("BrushTextPrimary")->Color,
                  *theme.FindAs<QColor>("ColorTextPrimary"));
    }
    EXPECT_EQ(*BundledDictionary("Light").FindAs<QString>("ThemeVariant"), "Light");
    EXPECT_EQ(*BundledDictionary("SolarizedLight").FindAs<QColor>("ColorBackgroundPrimary"),
              QColor("#fdf6e3"));
    EXPECT_EQ(BundledDictionary("SolarizedDark")
                  .FindAs<SolidColorBrush>("BrushTreemapHoverBorder")
                  ->Color,
              QColor("#93a1a1"));
}

} // namespace
} // namespace harkel::ui
