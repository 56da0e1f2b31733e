/*
 * Exercises the ordered list of resource dictionaries that the user interface looks its colours,
 * sizes and fonts up in. The list starts with the compiled dark dictionary; appended ones go after
 * it, and a lookup takes the value from the last dictionary that has the key. Changes to the list
 * or to the theme variant are announced by the Changed signal, which a ChangeBatch holds back
 * until the outermost batch ends.
 */
#include "UI/Theming/ApplicationResources.h"

#include "Support/Qt/QtPrinting.h"
#include "UI/Theming/CompiledDarkTheme.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

// Returns a shared pointer because the list holds shared dictionaries and ReplaceMergedDictionary
// finds its target by address, so a test can keep the pointer to name the dictionary later.
std::shared_ptr<const ResourceDictionary>
Dictionary(std::initializer_list<std::pair<QString, ResourceValue>> entries)
{
    auto d = std::make_shared<ResourceDictionary>();
    for (const auto& [key, value] : entries)
        d->Set(key, value);
    return d;
}

TEST(ApplicationResourcesTest, StartsWithTheCompiledDarkDictionaryAndTheDarkVariant)
{
    ApplicationResources resources;
    // A wrong size ends the test before element 0 is read.
    ASSERT_EQ(resources.MergedDictionaries().size(), 1);
    EXPECT_EQ(resources.MergedDictionaries()[0], CompiledDarkTheme::Dictionary());
    EXPECT_EQ(resources.RequestedThemeVariant(), ThemeVariant::Dark);
    EXPECT_EQ(resources.Color("BrushAccent"), QColor("#63106f"));
    EXPECT_FALSE(resources.Find("TreeViewItemMinHeight"));
}

TEST(ApplicationResourcesTest, LaterDictionariesWinAndKindsMustMatch)
{
    ApplicationResources resources;
    const auto first = Dictionary({{"A", 1.0}, {"B", QColor(Qt::red)}, {"C", QString("c")}});
    const auto second = Dictionary({{"A", 2.0}, {"B", SolidColorBrush{QColor(Qt::blue)}}});
    resources.AppendMergedDictionary(first);
    resources.AppendMergedDictionary(second);

    EXPECT_EQ(resources.Get<double>("A"), 2.0);
    EXPECT_EQ(resources.Get<QString>("C"), "c");
    EXPECT_EQ(resources.Color("B"), QColor(Qt::blue));   // a brush's colour
    EXPECT_EQ(resources.Get<QColor>("B"), std::nullopt); // the winner is a brush, not a colour
    EXPECT_EQ(resources.Get<QString>("A"), std::nullopt);
    EXPECT_EQ(resources.Color("Missing"), std::nullopt);
    EXPECT_EQ(resources.Get<double>("FontSizeMedium"), 14.0); // from the compiled dark dictionary

    // Replacing keeps the place: the replacement still loses to the later dictionary.
    EXPECT_TRUE(resources.ReplaceMergedDictionary(first.get(),
                                                  Dictionary({{"A", 3.0}, {"C", QString("d")}})));
    EXPECT_EQ(resources.Get<double>("A"), 2.0);
    EXPECT_EQ(resources.Get<QString>("C"), "d");
    // The first dictionary left the list with the replacement above, so its address is no longer
    // found. The call returns false and changes nothing: the list still holds the compiled
    // dictionary, the replacement and the second one.
    EXPECT_FALSE(resources.ReplaceMergedDictionary(first.get(), Dictionary({})));
    EXPECT_EQ(resources.MergedDictionaries().size(), 3);
}

TEST(ApplicationResourcesTest, AnnouncesEveryChangeOncePerBatch)
{
    ApplicationResources resources;
    QSignalSpy changed(&resources, &ApplicationResources::Changed);
    resources.SetRequestedThemeVariant(ThemeVariant::Dark); // no change
    EXPECT_EQ(changed.count(), 0);
    resources.SetRequestedThemeVariant(ThemeVariant::Light);
    EXPECT_EQ(changed.count(), 1);
    {
        // One change is made in the outer batch and one in the inner. The end of the inner batch
        // announces nothing, so the count stays at 1; the end of the outer one announces both
        // changes together and makes it 2.
        const ApplicationResources::ChangeBatch outer(resources);
        resources.AppendMergedDictionary(Dictionary({}));
        {
            const ApplicationResources::ChangeBatch inner(resources);
            resources.SetRequestedThemeVariant(ThemeVariant::Dark);
        }
        EXPECT_EQ(changed.count(), 1);
    }
    EXPECT_EQ(changed.count(), 2);
    {
        // A batch in which nothing changed ends without a signal.
        const ApplicationResources::ChangeBatch nothing(resources);
    }
    EXPECT_EQ(changed.count(), 2);
}

TEST(ApplicationResourcesTest, FontTakesFamilyAndPixelSizeFromTheirKeys)
{
    ApplicationResources resources;
    const QFont mono = resources.Font("FontMono", "FontSizeLarge");
    EXPECT_EQ(mono.families(),
              (QStringList{"Cascadia Mono", "Consolas", "DejaVu Sans Mono", "monospace"}));
    EXPECT_EQ(mono.pixelSize(), 16);
    // 1e300 does not fit the int that QFont takes as a pixel size, so the size of the
    // application's default font stays.
    resources.AppendMergedDictionary(Dictionary({{"Huge", 1e300}}));
    EXPECT_EQ(resources.Font("FontUI", "Huge").pixelSize(),
              QGuiApplication::font().pixelSize()); // out of range: kept
}

} // namespace
} // namespace harkel::ui
