/*
 * Checks the settings page model, which starts from a UserConfig and a list of themes and reaches
 * the outside only through callbacks. A theme or density change is applied first, and it is kept
 * and saved only if applying succeeds. If it fails, the old choice stays and an error is shown
 * without blocking the setter. Scan options have nothing to apply and are saved as soon as they
 * change. An import picks a file, imports it, lists the themes again and then selects the new one.
 */
#include "UI/ViewModels/SettingsViewModel.h"

#include "Support/Qt/FakeDialogService.h"
#include "Support/Qt/ViewModelTestSupport.h"

#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

using Error = test::FakeDialogService::Error;

// A theme that ships with the program: it has a resource name and no file path.
ThemeInfo Bundled(const QString& name)
{
    return ThemeInfo{name, true, QStringLiteral("Harkel.UI.Styles.") + name + ".axaml", {}, {}};
}

// The counterpart with a file path and no resource name, for themes that the user added.
ThemeInfo User(const QString& name)
{
    return ThemeInfo{name, false, {}, QStringLiteral("/themes/") + name + ".axaml", {}};
}

// The callbacks of a theme manager, recorded; failures chosen by the test.
class SettingsViewModelTest : public ::testing::Test
{
protected:
    SettingsViewModelTest()
        : themes{Bundled("Dark"), Bundled("Light"), Bundled("SolarizedDark")},
          dialogs(std::make_shared<test::FakeDialogService>())
    {}

    // The callbacks write into this fixture through its address, so a view model made from them
    // must not outlive it.
    SettingsViewModel::Callbacks Callbacks(bool withImport = true)
    {
        SettingsViewModel::Callbacks callbacks;
        // The reply is nullopt on success and the error text on failure. The name is recorded
        // before the reply, so failed attempts are listed too.
        callbacks.ApplyTheme = [this](const QString& name) -> std::optional<QString> {
            applied.append(name);
            return themeError;
        };
        callbacks.SaveConfig = [this](const UserConfig& config) { saved.push_back(config); };
        // Captures its own shared pointer, so the dialog service stays alive as long as the
        // callback does.
        callbacks.ShowError = [d = dialogs](const QString& title, const QString& message) {
            return d->ShowErrorAsync(title, message);
        };
        callbacks.ApplyDensity = [this](DensityPreset preset) -> std::optional<QString> {
            appliedDensities.push_back(preset);
            return densityError;
        };
        // The picker, the importer and the listing are given or left out together, because an
        // import uses all three.
        if (withImport) {
            callbacks.PickThemeFile = [d = dialogs] { return d->PickThemeFileAsync(); };
            // The path is taken by value so that the coroutine's frame owns it. A reference could
            // dangle once the caller moves on.
            callbacks.ImportTheme =
                [this](QString path) -> QCoro::Task<SettingsViewModel::ImportResult> {
                imported.append(path);
                co_return importResult;
            };
            // Returns the fixture's list as it is at the time of the call, so a test can change it
            // after the view model was built.
            callbacks.ListThemes = [this] { return themes; };
        }
        return callbacks;
    }

    // The view model keeps its own list of themes from here on. Later edits to the fixture's list
    // reach it only through an import.
    std::unique_ptr<SettingsViewModel> Make(UserConfig config = {}, bool withImport = true)
    {
        return std::make_unique<SettingsViewModel>(std::move(config), themes,
                                                   Callbacks(withImport));
    }

    // Runs one import to its end. A failed ASSERT leaves only this helper and not the test that
    // called it.
    void Import(SettingsViewModel& vm)
    {
        ASSERT_TRUE(vm.ImportThemeCommand()->CanExecute());
        vm.ImportThemeCommand()->Execute();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.ImportThemeCommand()->IsRunning(); }));
    }

    QList<ThemeInfo> themes;
    std::shared_ptr<test::FakeDialogService> dialogs;
    // Set by a test to make applying a theme fail with this text. The density error works the same
    // way.
    std::optional<QString> themeError;
    std::optional<QString> densityError;
    SettingsViewModel::ImportResult importResult;
    QStringList applied;
    std::vector<DensityPreset> appliedDensities;
    QStringList imported;
    std::vector<UserConfig> saved;
};

TEST_F(SettingsViewModelTest, StartsFromTheConfigWithoutApplyingAnything)
{
    UserConfig config = UserConfig()
                            .WithThemeName(QStringLiteral("solarizeddark"))
                            .WithDensityPreset(QStringLiteral("compact"))
                            .WithWorkerCountOverride(6)
                            .WithFollowSymlinks(true)
                            .WithCrossFilesystemBoundaries(false);
    auto vm = Make(config);
    // The configured name is all lower case but finds "SolarizedDark", so the lookup at start
    // ignores case, unlike the setter's comparison of names.
    EXPECT_EQ(vm->SelectedTheme(), themes[2]);
    EXPECT_EQ(vm->SelectedDensity(), DensityPreset::Compact);
    EXPECT_EQ(vm->WorkerCountText(), QStringLiteral("6"));
    EXPECT_TRUE(vm->FollowSymlinks());
    EXPECT_FALSE(vm->CrossFilesystemBoundaries());
    EXPECT_EQ(vm->Themes(), themes);
    EXPECT_EQ(SettingsViewModel::DensityOptions(),
              (QList<DensityPreset>{DensityPreset::Compact, DensityPreset::Comfortable,
                                    DensityPreset::Spacious}));

    // An unknown theme selects the first listed; an unreadable density reads as Comfortable.
    config = config.WithThemeName(QStringLiteral("Gone"))
                 .WithDensityPreset(QStringLiteral("roomy"))
                 .WithWorkerCountOverride(std::nullopt);
    vm = Make(config);
    EXPECT_EQ(vm->SelectedTheme(), themes[0]);
    EXPECT_EQ(vm->SelectedDensity(), DensityPreset::Comfortable);
    EXPECT_EQ(vm->WorkerCountText(), QString());
    EXPECT_EQ(Make(config.WithDensityPreset(std::nullopt))->SelectedDensity(),
              DensityPreset::Comfortable);

    themes.clear();
    // With no themes there is nothing to fall back on, so the selection is empty.
    EXPECT_FALSE(Make(config)->SelectedTheme());
    // Covers every view model made in this test: building one calls neither the apply callbacks
    // nor the save callback.
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_TRUE(appliedDensities.empty());
    EXPECT_TRUE(saved.empty());
}

TEST_F(SettingsViewModelTest, SelectingAThemeAppliesAnnouncesAndSaves)
{
    auto vm = Make();
    test::PropertyLog log(*vm);
    vm->SetSelectedTheme(themes[1]);
    EXPECT_EQ(applied, QStringList{"Light"});
    EXPECT_EQ(vm->SelectedTheme(), themes[1]);
    EXPECT_EQ(log.Names(), QStringList{"SelectedTheme"});
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], UserConfig().WithThemeName(QStringLiteral("Light")));
    EXPECT_EQ(vm->Config(), saved[0]);

    // The same theme, one named alike, or none: ignored.
    vm->SetSelectedTheme(themes[1]);
    // Comes from a file and not from the bundled set, yet it is ignored because only the name is
    // compared.
    vm->SetSelectedTheme(User("Light"));
    vm->SetSelectedTheme(std::nullopt);
    EXPECT_EQ(applied.size(), 1);
    EXPECT_EQ(saved.size(), 1u);

    // A name that differs only in case is another theme.
    vm->SetSelectedTheme(User("LIGHT"));
    EXPECT_EQ(applied, (QStringList{"Light", "LIGHT"}));
    EXPECT_EQ(saved.back().ThemeName, QStringLiteral("LIGHT"));
}

TEST_F(SettingsViewModelTest, AThemeThatFailsKeepsTheChoiceAndReportsWithoutWaiting)
{
    // Keeps the dialog unanswered, so a setter that waited for it could not return.
    dialogs->Hold = true;
    themeError = QStringLiteral("Couldn't load theme 'Light': bad");
    auto vm = Make();
    test::PropertyLog log(*vm);
    vm->SetSelectedTheme(themes[1]);
    // The setter has returned while its error dialog is still open.
    EXPECT_EQ(dialogs->OpenCount, 1);
    EXPECT_EQ(dialogs->Errors,
              (std::vector<Error>{{"Couldn't apply theme", "Couldn't load theme 'Light': bad"}}));
    EXPECT_EQ(vm->SelectedTheme(), themes[0]);
    // Announced although the value did not change. A control that already shows the rejected
    // choice needs this to read the old one again.
    EXPECT_EQ(log.Names(), QStringList{"SelectedTheme"});
    EXPECT_TRUE(saved.empty());
    dialogs->Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs->OpenCount == 0; }));
}

TEST_F(SettingsViewModelTest, DensityAppliesAndSavesItsNameOrKeepsTheOldOne)
{
    auto vm = Make();
    test::PropertyLog log(*vm);
    vm->SetSelectedDensity(DensityPreset::Comfortable); // already selected
    EXPECT_TRUE(appliedDensities.empty());

    vm->SetSelectedDensity(DensityPreset::Spacious);
    EXPECT_EQ(vm->SelectedDensity(), DensityPreset::Spacious);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].DensityPreset, QStringLiteral("Spacious"));

    densityError = QStringLiteral("Couldn't load theme 'Dark': gone");
    vm->SetSelectedDensity(DensityPreset::Compact);
    EXPECT_EQ(vm->SelectedDensity(), DensityPreset::Spacious);
    // One announcement for the accepted change and one for the rejected one, again so that the
    // control returns to Spacious.
    EXPECT_EQ(log.Names(), (QStringList{"SelectedDensity", "SelectedDensity"}));
    EXPECT_EQ(saved.size(), 1u);
    EXPECT_EQ(dialogs->Errors,
              (std::vector<Error>{{"Couldn't apply density", "Couldn't load theme 'Dark': gone"}}));

    // Without a density callback every preset applies; without an error callback nothing shows.
    SettingsViewModel bare(UserConfig(), themes, {});
    bare.SetSelectedDensity(DensityPreset::Compact);
    EXPECT_EQ(bare.SelectedDensity(), DensityPreset::Compact);
    EXPECT_EQ(bare.Config().DensityPreset, QStringLiteral("Compact"));
}

TEST_F(SettingsViewModelTest, WorkerCountTextSavesWhatItMeansAndStaysAsTyped)
{
    // Surrounding spaces and a leading plus are accepted. Zero, negative numbers, other text and
    // values above 2147483647, the largest 32-bit int, mean no override.
    const struct
    {
        const char* text;
        std::optional<int> override;
    } cases[] = {
        {"  8 ", 8},      {"+4", 4},  {"2147483647", 2147483647}, {"0", {}},   {"-3", {}},
        {"abc", {}},      {"", {}},   {"2147483648", {}},         {"1 2", {}}, {"4.0", {}},
        {"\xd9\xa3", {}}, {"12", 12}, // Arabic-Indic digit three
    };
    auto vm = Make();
    for (const auto& c : cases) {
        // Cleared for each case because a changed text saves once, even if the override stays
        // empty, as from "0" to "-3". Neighbouring cases must therefore differ in text.
        saved.clear();
        vm->SetWorkerCountText(QString::fromUtf8(c.text));
        EXPECT_EQ(vm->WorkerCountText(), QString::fromUtf8(c.text));
        ASSERT_EQ(saved.size(), 1u) << c.text;
        EXPECT_EQ(saved[0].WorkerCountOverride, c.override) << c.text;
    }
    saved.clear();
    // Depends on "12" being the last case in the table above.
    vm->SetWorkerCountText(QStringLiteral("12")); // unchanged: nothing saved
    EXPECT_TRUE(saved.empty());
}

TEST_F(SettingsViewModelTest, ScanOptionsSaveOnlyRealChanges)
{
    auto vm = Make();
    test::PropertyLog log(*vm);
    // These two calls repeat the defaults, which are off for symlinks and on for crossing
    // filesystems, so nothing may be saved.
    vm->SetFollowSymlinks(false);
    vm->SetCrossFilesystemBoundaries(true);
    EXPECT_TRUE(saved.empty());
    vm->SetFollowSymlinks(true);
    vm->SetCrossFilesystemBoundaries(false);
    EXPECT_EQ(log.Names(), (QStringList{"FollowSymlinks", "CrossFilesystemBoundaries"}));
    ASSERT_EQ(saved.size(), 2u);
    // The second save holds both changes, since each one builds on the config left by the one
    // before.
    EXPECT_EQ(saved[1], UserConfig().WithFollowSymlinks(true).WithCrossFilesystemBoundaries(false));
}

TEST_F(SettingsViewModelTest, ImportingAnotherThemeListsSelectsAndAppliesIt)
{
    auto vm = Make();
    test::PropertyLog log(*vm);
    dialogs->PickThemeFileAnswer = QStringLiteral("/home/me/Night.xml");
    importResult = {QStringLiteral("Night"), std::nullopt};
    // Added after the view model was built, so it can only learn of the theme by listing again
    // after the import.
    themes.append(User("Night"));

    Import(*vm);
    EXPECT_EQ(imported, QStringList{"/home/me/Night.xml"});
    EXPECT_EQ(vm->Themes(), themes);
    EXPECT_EQ(vm->SelectedTheme(), themes.back());
    EXPECT_EQ(applied, QStringList{"Night"});
    // The list is announced before the selection, so a bound view already has the new entry when
    // it is told to select it.
    EXPECT_EQ(log.Names(), (QStringList{"Themes", "SelectedTheme"}));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].ThemeName, QStringLiteral("Night"));
}

TEST_F(SettingsViewModelTest, ImportingTheSelectedThemeAppliesItAgain)
{
    auto vm = Make();
    dialogs->PickThemeFileAnswer = QStringLiteral("/tmp/dark.axaml");
    importResult = {QStringLiteral("dark"), std::nullopt};
    // Themes[0] was selected as "Dark". The replacement is spelled "dark", and the saved name
    // takes over that spelling.
    themes[0] = User("dark"); // the user's file now takes the bundled one's place
    Import(*vm);
    EXPECT_EQ(applied, QStringList{"dark"});
    EXPECT_EQ(vm->SelectedTheme(), themes[0]);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].ThemeName, QStringLiteral("dark"));
}

TEST_F(SettingsViewModelTest, AFailedOrCancelledImportChangesNothing)
{
    auto vm = Make();
    test::PropertyLog log(*vm);
    // No answer from the picker means a cancelled dialog, and the importer is then not called.
    dialogs->PickThemeFileAnswer = std::nullopt;
    Import(*vm);
    EXPECT_TRUE(imported.isEmpty());

    dialogs->PickThemeFileAnswer = QStringLiteral("/tmp/broken.axaml");
    importResult = {std::nullopt, QStringLiteral("Not a valid Harkel theme: line 1")};
    // The list would now have four themes, so the count of three below shows that a failed import
    // does not list them again.
    themes.append(User("broken"));
    Import(*vm);
    EXPECT_EQ(dialogs->Errors,
              (std::vector<Error>{{"Couldn't import theme", "Not a valid Harkel theme: line 1"}}));
    EXPECT_EQ(vm->Themes().size(), 3);
    EXPECT_TRUE(log.Names().isEmpty());
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_TRUE(saved.empty());
}

TEST_F(SettingsViewModelTest, ImportNeedsAPickerAndAnImporter)
{
    // Without the import callbacks the command reports that it cannot run.
    auto vm = Make(UserConfig(), false);
    EXPECT_FALSE(vm->ImportThemeCommand()->CanExecute());
}

} // namespace
} // namespace harkel::ui
