/*
 * Checks how a theme's description turns its name into a display name, and that two descriptions
 * are equal only when their members match.
 */
#include "UI/Theming/ThemeInfo.h"

#include "Support/Qt/QtPrinting.h"

#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

TEST(ThemeInfoTest, DisplayNameSplitsWordsUnlessTheThemeNamesItself)
{
    // A space goes in where a lower-case letter meets an upper-case one, so a run of capitals
    // stays whole. Accented letters count as letters. An explicit name wins unless it is blank, in
    // which case the split name is used again.
    const std::tuple<const char*, std::optional<QString>, const char*> cases[] = {
        {"SolarizedDark", std::nullopt, "Solarized Dark"},
        {"MyHTMLTheme", std::nullopt, "My HTMLTheme"},
        {"aBcD", std::nullopt, "a Bc D"},
        {"dark", std::nullopt, "dark"},
        {"ÉtéÉclair", std::nullopt, "Été Éclair"},
        {"Zeta", QString("Night Owl"), "Night Owl"},
        {"SolarizedDark", QString(" \t "), "Solarized Dark"},
    };
    for (const auto& [name, explicitName, expected] : cases) {
        const ThemeInfo theme{name, false, std::nullopt, QString("/t/x.axaml"), explicitName};
        EXPECT_EQ(theme.DisplayName(), QString(expected)) << name;
    }
}

TEST(ThemeInfoTest, EqualWhenAllMembersAre)
{
    const ThemeInfo a{"Dark", true, QString("Harkel.UI.Styles.Dark.axaml"), std::nullopt,
                      std::nullopt};
    ThemeInfo b = a;
    EXPECT_EQ(a, b);
    b.ExplicitDisplayName = QString();
    EXPECT_NE(a, b); // an empty display name is not an absent one
    b = a;
    b.Name = "dark";
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.ToString().contains("Harkel.UI.Styles.Dark.axaml"));
}

} // namespace
} // namespace harkel::ui
