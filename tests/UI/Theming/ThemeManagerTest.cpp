/*
 * Runs a ThemeManager against a temporary user themes folder and an ApplicationResources object,
 * and reads the outcome back from those two. Tests write theme files, then list, apply or import
 * them by name. A successful apply replaces the theme dictionary and the variant in the shared
 * resources, while a failed one must leave both as they were. Density is set on the manager before
 * a theme is applied, and the scaled values are then read from the resources. The rest covers
 * files from outside: invalid, oversized, oddly named or not regular files.
 */
#include "UI/Theming/ThemeManager.h"

#include "Support/Qt/QtPrinting.h"
#include "Support/TempDir.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Theming/ThemeDictionaryParser.h"
#include "UI/Theming/ThemeException.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace harkel::ui {
namespace {

// Wraps the entries in a root element that declares the default and the x namespace, so a test
// spells out only its own keys. The entries go in as they are, unescaped, which lets a test pass
// invalid ones on purpose.
QString ThemeFile(const QString& entries)
{
    return "<ResourceDictionary xmlns=\"urn:harkel:theme\" "
           "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\">" +
           entries + "</ResourceDictionary>";
}

std::string ReadAll(const QString& path)
{
    return test::ReadWholeFile(path.toStdString());
}

class ThemeManagerTest : public testing::Test
{
protected:
    // A path inside the temporary folder. The folder itself does not exist until a user theme is
    // written or imported, and the failed imports below rely on that.
    QString UserDir() const { return QString::fromStdString(m_dir.PathString()) + "/themes"; }

    QString WriteUserTheme(const std::string& fileName, const QString& text) const
    {
        return QString::fromStdString(
            m_dir.WriteFile("themes/" + fileName, text.toStdString()).string());
    }

    // Expects the apply to fail and returns its message for the caller to compare. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    QString Failure(const QString& name)
    {
        QString error;
        EXPECT_FALSE(m_manager.TryApplyTheme(name, error));
        return error;
    }

    // The error starts out non-empty to prove that a successful apply clears it. A failing ASSERT
    // leaves this helper only; the calling test runs on.
    void Apply(const QString& name)
    {
        QString error = "untouched";
        ASSERT_TRUE(m_manager.TryApplyTheme(name, error)) << error.toStdString();
        EXPECT_EQ(error, "");
    }

    // The order of these members matters: m_manager is initialised with m_resources and with
    // UserDir(), which reads m_dir, so both must be constructed before it. Destruction runs the
    // other way, so the folder outlives the manager.
    test::TempDir m_dir;
    ApplicationResources m_resources;
    ThemeManager m_manager{m_resources, UserDir()};
};

TEST_F(ThemeManagerTest, ListsBundledThemesThenUserThemesWhichReplaceByName)
{
    WriteUserTheme("light.axaml",
                   ThemeFile("<Color x:Key=\"ColorBackgroundPrimary\">#123456</Color>"));
    // Two display names in one file: the first one counts, with the spaces around it trimmed.
    WriteUserTheme("Zeta.axaml", ThemeFile("<x:String x:Key=\"Other\">x</x:String>"
                                           "<x:String x:Key=\"DisplayName\">  Night Owl </x:String>"
                                           "<x:String x:Key=\"DisplayName\">Second</x:String>"));
    // The text cannot be parsed, yet the theme is still listed under its file name. The listing
    // does not depend on a theme being valid; applying it does.
    WriteUserTheme("broken.axaml", "<ResourceDictionary><unclosed></ResourceDictionary>");
    WriteUserTheme("Blank.axaml", ThemeFile("<x:String x:Key=\"DisplayName\">   </x:String>"));
    WriteUserTheme("notes.txt", ThemeFile(""));
    WriteUserTheme("upper.AXAML", ThemeFile(""));
    // A folder with the right extension, which must not be taken for a theme. Neither must the
    // .txt file or the one whose extension is in upper case.
    m_dir.MakeDir("themes/folder.axaml");

    const QList<ThemeInfo> themes = m_manager.EnumerateThemes();

    QStringList names, displayNames;
    for (const ThemeInfo& theme : themes) {
        names << theme.Name;
        displayNames << theme.DisplayName();
    }
    // The user's light theme takes the place of the bundled Light, second in the list, and brings
    // its own spelling. The other user themes follow the bundled ones, sorted without regard to
    // case: Blank, broken, Zeta. A sort by bytes would put Zeta before broken.
    EXPECT_EQ(names, (QStringList{"Dark", "light", "SolarizedDark", "SolarizedLight", "Blank",
                                  "broken", "Zeta"}));
    EXPECT_EQ(displayNames, (QStringList{"Dark", "light", "Solarized Dark", "Solarized Light",
                                         "Blank", "broken", "Night Owl"}));
    ASSERT_EQ(themes.size(), 7);
    EXPECT_EQ(themes[0],
              (ThemeInfo{"Dark", true, "Harkel.UI.Styles.Dark.axaml", std::nullopt, std::nullopt}));
    EXPECT_EQ(themes[1],
              (ThemeInfo{"light", false, std::nullopt, UserDir() + "/light.axaml", std::nullopt}));
    EXPECT_EQ(themes[6].ExplicitDisplayName, "Night Owl");
}

TEST_F(ThemeManagerTest, BundledResourcesAreFoundByTheirNames)
{
    EXPECT_EQ(ThemeManager::BundledThemeResourceNames(),
              (QStringList{"Harkel.UI.Styles.Dark.axaml", "Harkel.UI.Styles.Light.axaml",
                           "Harkel.UI.Styles.SolarizedDark.axaml",
                           "Harkel.UI.Styles.SolarizedLight.axaml"}));
    try {
        ThemeManager::ReadThemeText({"Nope", true, "Harkel.UI.Styles.Nope.axaml", {}, {}});
        // Reached only when nothing was thrown, so a missing exception cannot pass unnoticed.
        FAIL();
    } catch (const ThemeException& e) {
        EXPECT_EQ(e.Message(), "Embedded theme resource 'Harkel.UI.Styles.Nope.axaml' is missing.");
    }
}

TEST_F(ThemeManagerTest, AppliesByNameInAnyCaseAndSetsTheVariant)
{
    EXPECT_EQ(m_manager.CurrentThemeName(), "Dark");
    QSignalSpy changed(&m_resources, &ApplicationResources::Changed);

    Apply("solarizedlight");
    // The manager reports the name as the theme spells it, not as the caller typed it.
    EXPECT_EQ(m_manager.CurrentThemeName(), "SolarizedLight");
    EXPECT_EQ(m_resources.Color("BrushBackgroundPrimary"), QColor("#fdf6e3"));
    EXPECT_EQ(m_resources.RequestedThemeVariant(), ThemeVariant::Light);
    EXPECT_EQ(changed.count(), 1); // dictionary and variant together

    Apply("SOLARIZEDDARK");
    EXPECT_EQ(m_manager.CurrentThemeName(), "SolarizedDark");
    EXPECT_EQ(m_resources.Color("BrushBackgroundPrimary"), QColor("#002b36"));
    EXPECT_EQ(m_resources.RequestedThemeVariant(), ThemeVariant::Dark);
    // The compiled dark dictionary stays first; the applied theme takes one slot after it.
    ASSERT_EQ(m_resources.MergedDictionaries().size(), 2);
}

TEST_F(ThemeManagerTest, AFailedApplyChangesNothing)
{
    WriteUserTheme("broken.axaml", ThemeFile("<Style/>"));
    Apply("Light");
    // The state is recorded after Light was applied, not at the start. A failure that fell back to
    // the initial Dark would otherwise look like no change at all.
    const auto merged = m_resources.MergedDictionaries();
    QSignalSpy changed(&m_resources, &ApplicationResources::Changed);

    EXPECT_EQ(Failure("Nope"), "Theme 'Nope' was not found.");
    EXPECT_EQ(Failure(QString()), "Theme '' was not found.");
    // The message names the theme as it is listed, although the request was in capitals: the
    // lookup succeeded and only the parsing failed.
    EXPECT_EQ(Failure("BROKEN"),
              "Couldn't load theme 'broken': <Style> is missing its x:Key attribute.");

    EXPECT_EQ(m_resources.MergedDictionaries(), merged);
    EXPECT_EQ(m_manager.CurrentThemeName(), "Light");
    EXPECT_EQ(m_resources.RequestedThemeVariant(), ThemeVariant::Light);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ThemeManagerTest, UserThemeNamedLikeABundledOneIsAppliedInstead)
{
    WriteUserTheme("LIGHT.axaml",
                   ThemeFile("<Color x:Key=\"ColorBackgroundPrimary\">#ff0000</Color>"));
    Apply("Light");
    EXPECT_EQ(m_manager.CurrentThemeName(), "LIGHT");
    EXPECT_EQ(m_resources.Color("ColorBackgroundPrimary"), QColor(255, 0, 0));
}

// Keys a theme lacks resolve to the compiled dark values, brushes included, and a theme
// without a variant gets the dark one.
TEST_F(ThemeManagerTest, SparseThemeFallsBackToTheCompiledDarkDictionary)
{
    WriteUserTheme("Sparse.axaml",
                   ThemeFile("<Color x:Key=\"ColorBackgroundPrimary\">#ff0000</Color>"));
    // Light goes first so that anything it left behind would show: its variant and text colour
    // must be gone once Sparse is applied.
    Apply("Light");
    Apply("Sparse");
    EXPECT_EQ(m_resources.RequestedThemeVariant(), ThemeVariant::Dark);
    EXPECT_EQ(m_resources.Color("ColorBackgroundPrimary"), QColor(255, 0, 0));
    // The brush stays at the compiled dark value although the colour of the matching name is now
    // red. Brushes are looked up by their own key and are not derived from the theme's colours.
    EXPECT_EQ(m_resources.Color("BrushBackgroundPrimary"), QColor("#1a1a1a"));
    EXPECT_EQ(m_resources.Color("ColorTextPrimary"), QColor("#dddddd"));
}

// The values expected in the resources for one density preset. The row height is checked under two
// keys, as the tree rows take the same height as the other rows.
struct DensityCase
{
    DensityPreset density;
    Thickness padding, button, buttonSmall, dialogButton;
    double rowHeight;
};

// How listings and failure messages show a case: by its preset, not its bytes.
void PrintTo(const DensityCase& c, std::ostream* out)
{
    *out << DensityPresetName(c.density).toStdString();
}

class ThemeManagerDensityTest : public ThemeManagerTest,
                                public testing::WithParamInterface<DensityCase>
{
};

// Plain products, not rounded.
TEST_P(ThemeManagerDensityTest, ScalesTheDensityKeysOfTheAppliedTheme)
{
    const DensityCase& c = GetParam();
    // Set before the theme is applied, so the values read below are the scaled ones.
    m_manager.SetDensity(c.density);
    Apply("Dark");
    EXPECT_EQ(m_resources.Get<Thickness>("DensityPadding"), c.padding);
    EXPECT_EQ(m_resources.Get<Thickness>("DensityPaddingButton"), c.button);
    EXPECT_EQ(m_resources.Get<Thickness>("DensityPaddingButtonSmall"), c.buttonSmall);
    EXPECT_EQ(m_resources.Get<Thickness>("DensityPaddingDialogButton"), c.dialogButton);
    EXPECT_EQ(m_resources.Get<double>("DensityRowMinHeight"), c.rowHeight);
    EXPECT_EQ(m_resources.Get<double>("TreeViewItemMinHeight"), c.rowHeight);
    // Not density keys.
    EXPECT_EQ(m_resources.Get<Thickness>("BorderWidth"), (Thickness{1, 1, 1, 1}));
    EXPECT_EQ(m_resources.Get<double>("SplitterThickness"), 4.0);
}

// The factors are 0.6, 1 and 1.4: a padding of 8 becomes 4.8, 8 or 11.2, and a row height of 32
// becomes 19.2, 32 or 44.8. The long literals are what the products give in double arithmetic,
// such as 6 * 0.6 = 3.5999999999999996. Rounding them here would break the comparisons, which
// allow no tolerance.
INSTANTIATE_TEST_SUITE_P(
    Presets, ThemeManagerDensityTest,
    testing::Values(DensityCase{DensityPreset::Compact,
                                {4.8, 4.8, 4.8, 4.8},
                                {6, 2.4, 6, 2.4},
                                {4.8, 2.4, 4.8, 2.4},
                                {8.4, 3.5999999999999996, 8.4, 3.5999999999999996},
                                19.2},
                    DensityCase{DensityPreset::Comfortable,
                                {8, 8, 8, 8},
                                {10, 4, 10, 4},
                                {8, 4, 8, 4},
                                {14, 6, 14, 6},
                                32},
                    DensityCase{DensityPreset::Spacious,
                                {11.2, 11.2, 11.2, 11.2},
                                {14, 5.6, 14, 5.6},
                                {11.2, 5.6, 11.2, 5.6},
                                {19.599999999999998, 8.399999999999999, 19.599999999999998,
                                 8.399999999999999},
                                44.8},
                    // A value outside the presets scales nothing; the tree rows still follow.
                    DensityCase{static_cast<DensityPreset>(7),
                                {8, 8, 8, 8},
                                {10, 4, 10, 4},
                                {8, 4, 8, 4},
                                {14, 6, 14, 6},
                                32}),
    [](const testing::TestParamInfo<DensityCase>& param) {
        // This becomes part of the test's name. GoogleTest wants such names to be unique,
        // non-empty and made of letters, digits and underscores, so the value outside the presets
        // needs a name of its own too.
        return DensityPresetName(param.param.density).toStdString();
    });

TEST_F(ThemeManagerTest, ScalingNeverAccumulates)
{
    m_manager.SetDensity(DensityPreset::Compact);
    Apply("Dark");
    // Each apply must start from the theme's own values. Scaling the already scaled row height
    // again would give 19.2 * 0.6 = 11.52 instead of 19.2.
    Apply("Dark");
    EXPECT_EQ(m_resources.Get<double>("DensityRowMinHeight"), 19.2);
    m_manager.SetDensity(DensityPreset::Comfortable);
    Apply("Dark");
    EXPECT_EQ(m_resources.Get<double>("DensityRowMinHeight"), 32.0);
}

TEST_F(ThemeManagerTest, ScalingLeavesOtherKindsUnderDensityKeysAlone)
{
    // A string under a density key is left alone, while a plain number under a key that usually
    // holds a thickness is scaled: 10 * 1.4 = 14. The dictionary has no row height, and no tree
    // row height is added to it.
    ResourceDictionary d = ThemeDictionaryParser::Parse(
        ThemeFile("<x:String x:Key=\"DensityPadding\">8</x:String><x:Double "
                  "x:Key=\"DensityPaddingButton\">10</x:Double>"));
    ThemeManager::ApplyDensityScale(d, DensityPreset::Spacious);
    EXPECT_EQ(*d.FindAs<QString>("DensityPadding"), "8");
    EXPECT_EQ(*d.FindAs<double>("DensityPaddingButton"), 14.0);
    EXPECT_FALSE(d.Contains("TreeViewItemMinHeight"));
}

TEST_F(ThemeManagerTest, ImportCopiesAValidThemeUnderItsBaseName)
{
    // The source ends in .xml, but the copy is stored as .axaml, the extension under which the
    // listing finds themes. The name comes from the part before the extension.
    const QString source = QString::fromStdString(
        m_dir.WriteFile("in/Night.xml", ThemeFile("<Color x:Key=\"C\">#000</Color>").toStdString())
            .string());
    QString name, error;
    ASSERT_TRUE(m_manager.TryImportTheme(source, name, error)) << error.toStdString();
    EXPECT_EQ(name, "Night");
    EXPECT_EQ(ReadAll(UserDir() + "/Night.axaml"), ReadAll(source));
    EXPECT_EQ(m_manager.CurrentThemeName(), "Dark"); // not applied
    EXPECT_EQ(m_manager.EnumerateThemes().last().Name, "Night");

    // The same base name replaces the earlier import without a word.
    const QString second = QString::fromStdString(
        m_dir
            .WriteFile("other/Night.axaml",
                       ThemeFile("<Color x:Key=\"C\">#fff</Color>").toStdString())
            .string());
    ASSERT_TRUE(m_manager.TryImportTheme(second, name, error)) << error.toStdString();
    EXPECT_EQ(ReadAll(UserDir() + "/Night.axaml"), ReadAll(second));

    // Importing the installed file itself keeps it whole.
    ASSERT_TRUE(m_manager.TryImportTheme(UserDir() + "/Night.axaml", name, error))
        << error.toStdString();
    // A copy that emptied the target before reading the source would lose the theme here, as both
    // are the same file.
    EXPECT_EQ(ReadAll(UserDir() + "/Night.axaml"), ReadAll(second));
}

TEST_F(ThemeManagerTest, FailedImportsCopyNothing)
{
    const QString invalid = QString::fromStdString(
        m_dir.WriteFile("in/Bad.axaml", ThemeFile("<Style/>").toStdString()).string());
    QString name = "untouched", error;
    EXPECT_FALSE(m_manager.TryImportTheme(invalid, name, error));
    EXPECT_EQ(error, "Not a valid Harkel theme: <Style> is missing its x:Key attribute.");

    const QString missing = QString::fromStdString(m_dir.PathString()) + "/in/Missing.axaml";
    EXPECT_FALSE(m_manager.TryImportTheme(missing, name, error));
    EXPECT_TRUE(error.startsWith("Couldn't read '" + missing + "': ")) << error.toStdString();
    // Something must follow the prefix, namely the reason the file could not be read.
    EXPECT_GT(error.size(), ("Couldn't read '" + missing + "': ").size());

    // The themes folder was never created, so validation and reading come before anything is
    // written.
    EXPECT_FALSE(QDir(UserDir()).exists());
    EXPECT_EQ(name, "untouched");

    // A themes folder that cannot be made.
    m_dir.WriteFile("blocked", "a file, not a folder");
    // A regular file stands where the parent folder should be, so creating the themes folder below
    // it has to fail even though the theme itself is valid.
    ThemeManager blocked(m_resources,
                         QString::fromStdString(m_dir.PathString()) + "/blocked/themes");
    const QString valid = QString::fromStdString(
        m_dir.WriteFile("in/Good.axaml", ThemeFile("").toStdString()).string());
    EXPECT_FALSE(blocked.TryImportTheme(valid, name, error));
    EXPECT_TRUE(
        error.startsWith("Couldn't copy the theme into '" + blocked.UserThemesDirectory() + "': "))
        << error.toStdString();
}

// A theme needs a name; a name that is not UTF-8 is listed with replacement characters and still
// reaches its file; what is not a regular file is not a theme (and is never opened to find out).
TEST_F(ThemeManagerTest, ListsRegularThemeFilesThatHaveANameWhateverItsBytes)
{
    // The light variant proves that the right file was read, since a theme without a variant would
    // end up dark.
    const QString light = ThemeFile("<x:String x:Key=\"ThemeVariant\">Light</x:String>");
    WriteUserTheme(".axaml", light);
    WriteUserTheme("Nuit\xE9.axaml", light);
    // Both of these would hang a reader that opened them first and asked later: the device never
    // ends, and opening a FIFO for reading waits for a writer.
    m_dir.MakeSymlink("/dev/zero", "themes/zero.axaml");
    ASSERT_EQ(::mkfifo((m_dir.Path() / "themes" / "fifo.axaml").c_str(), 0600), 0);

    QStringList userNames;
    for (const ThemeInfo& theme : m_manager.EnumerateThemes()) {
        if (!theme.IsBundled)
            userNames << theme.Name;
    }
    // The single byte E9 is no complete UTF-8 sequence, so it is shown as U+FFFD. Applying by this
    // name must still find the file with the original byte.
    const QString replaced = QStringLiteral(u"Nuit\uFFFD");
    EXPECT_EQ(userNames, QStringList{replaced});

    // The file named just .axaml must not be reachable through an empty name either.
    EXPECT_EQ(Failure(QString()), "Theme '' was not found.");
    Apply(replaced);
    EXPECT_EQ(m_manager.CurrentThemeName(), replaced);
    EXPECT_EQ(m_resources.RequestedThemeVariant(), ThemeVariant::Light);
}

// Files from outside are read only when they are regular files of at most 4 MiB: a FIFO must not
// block the import, nor a huge theme fill the memory.
TEST_F(ThemeManagerTest, ReadsOnlyRegularThemeFilesOfAtMostFourMebibytes)
{
    // The padding alone is exactly 4 MiB, so the markup around it takes the file just past the
    // limit.
    const QString padding(4 * 1024 * 1024, QLatin1Char('p'));
    WriteUserTheme("Big.axaml", ThemeFile("<!-- " + padding + " -->"));
    EXPECT_EQ(Failure("Big"), "Couldn't load theme 'Big': The file is larger than 4 MiB");

    const QString big = UserDir() + "/Big.axaml";
    const QString fifo = QString::fromStdString(m_dir.PathString()) + "/in/Fifo.axaml";
    m_dir.MakeDir("in");
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    // Nothing stands before the extension, so an import would have to store the theme as .axaml, a
    // file the listing leaves out.
    const QString unnamed =
        QString::fromStdString(m_dir.WriteFile("in/.xml", ThemeFile("").toStdString()).string());
    QString name = "untouched", error;
    EXPECT_FALSE(m_manager.TryImportTheme(big, name, error));
    EXPECT_EQ(error, "Couldn't read '" + big + "': The file is larger than 4 MiB");
    EXPECT_FALSE(m_manager.TryImportTheme(fifo, name, error));
    EXPECT_EQ(error, "Couldn't read '" + fifo + "': Not a regular file");
    EXPECT_FALSE(m_manager.TryImportTheme(unnamed, name, error));
    EXPECT_EQ(error, "Couldn't import '" + unnamed +
                         "': a theme's name is its file name before the extension, and this one "
                         "has none.");
    EXPECT_EQ(name, "untouched");
    EXPECT_FALSE(QFile::exists(UserDir() + "/.axaml"));
}

TEST(ThemeManagerDefaultsTest, UserThemesLiveInTheLowerCaseHarkelConfigFolder)
{
    test::TempDir config;
    // Whether the variable was set is kept apart from its value, so that one set to an empty
    // string is not removed at the end.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.PathString()));
    // EXPECT rather than ASSERT, so that the environment is restored even when the comparison
    // fails; later tests in the same process would see the changed value.
    EXPECT_EQ(ThemeManager::DefaultUserThemesDirectory(),
              QString::fromStdString(config.PathString()) + "/harkel/themes");
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace harkel::ui
