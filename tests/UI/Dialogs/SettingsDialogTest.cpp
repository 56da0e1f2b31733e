/*
 * Works the settings dialog through its own widgets and checks the traffic between them and
 * SettingsViewModel in both directions. Many of the tests call the fixture's Open, which builds a
 * view model over recording callbacks, gives it to the dialog and shows it. Simulated keys and
 * clicks then go from control to view model to callback, and the lists the callbacks fill are
 * compared. Tests that need no recording make their own dialogs over view models with empty
 * callbacks. The last test leaves the fixture aside and joins the dialog to a real ThemeManager
 * and ApplicationStyler, because it measures how the layout changes.
 */
#include "UI/Dialogs/SettingsDialog.h"

#include "Core/Scanning/ScanOptions.h"
#include "Support/Qt/ViewModelTestSupport.h"
#include "Support/TempDir.h"
#include "UI/Dialogs/DialogTestSupport.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Theming/ThemeManager.h"
#include "UI/Util/Widgets/ApplicationStyler.h"
#include "UI/ViewModels/SettingsViewModel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace harkel::ui {
namespace {

using test::Part;

// Uses the name twice, as the theme's name and inside its resource path: "Dark" gives
// "Harkel.UI.Styles.Dark.axaml". Nothing is loaded from that path here.
ThemeInfo Bundled(const QString& name)
{
    return ThemeInfo{name, true, QStringLiteral("Harkel.UI.Styles.") + name + ".axaml", {}, {}};
}

// A settings dialog over a view model whose callbacks are recorded; a theme named "Broken"
// fails to apply.
class SettingsDialogTest : public testing::Test
{
protected:
    // Has to run before a test uses Find to work the controls, since it is what connects m_dialog
    // to a view model. ApplyDensity is left unset, so in these tests a density change is saved
    // without any styling being applied. The callbacks capture the fixture itself and read its
    // members when they are called, not when Open runs.
    void Open(UserConfig config)
    {
        SettingsViewModel::Callbacks callbacks;
        callbacks.ApplyTheme = [this](const QString& name) -> std::optional<QString> {
            // An error text means failure and nullopt means success. "Broken" returns before the
            // append, so m_applied lists only the themes that were applied.
            if (name == QStringLiteral("Broken"))
                return QStringLiteral("Line 1: bad value");
            m_applied.append(name);
            return std::nullopt;
        };
        // Keeps each whole config in order, so a test can count the saves and look at one in the
        // middle, not just the last.
        callbacks.SaveConfig = [this](const UserConfig& saved) { m_saved.push_back(saved); };
        callbacks.ShowError = [this](const QString& title, const QString&) -> QCoro::Task<> {
            m_errors.append(title);
            // Makes the lambda a coroutine. Without it the body would run off its end with no Task
            // to return.
            co_return;
        };
        callbacks.PickThemeFile = [this]() -> QCoro::Task<std::optional<QString>> {
            co_return m_picked;
        };
        callbacks.ImportTheme = [this](QString) -> QCoro::Task<SettingsViewModel::ImportResult> {
            // The list must grow before the name is returned: ListThemes reads m_themes at the
            // time of its call, and has to include "Ocean" for the dialog to select it. The picked
            // path is ignored.
            m_themes.append(Bundled(QStringLiteral("Ocean")));
            co_return SettingsViewModel::ImportResult{QStringLiteral("Ocean"), std::nullopt};
        };
        callbacks.ListThemes = [this] { return m_themes; };
        m_viewModel =
            std::make_shared<SettingsViewModel>(std::move(config), m_themes, std::move(callbacks));
        m_dialog.SetDataContext(m_viewModel);
        m_dialog.show();
    }

    template <typename T> T* Find(const char* name) { return Part<T>(m_dialog, name); }

    // The order matters. The default config shows "Dark", so one Down key reaches "Light" and End
    // reaches "Broken"; the tests also use positions 0 and 1 for "Dark" and "Light".
    QList<ThemeInfo> m_themes{Bundled(QStringLiteral("Dark")), Bundled(QStringLiteral("Light")),
                              Bundled(QStringLiteral("Broken"))};
    QStringList m_applied;
    std::vector<UserConfig> m_saved;
    QStringList m_errors;
    // Holds a value so that an import goes on past the file picker. No file needs to exist there,
    // because the ImportTheme callback does not look at it.
    std::optional<QString> m_picked = QStringLiteral("/tmp/Ocean.axaml");
    std::shared_ptr<SettingsViewModel> m_viewModel;
    // Declared last so that it is destroyed first, while the view model and the lists its
    // callbacks write to still exist.
    SettingsDialog m_dialog;
};

// The first case takes the defaults and the second changes every setting shown, so a control that
// ignored its setting would fail in one of them. The second stores the theme as "light" and
// expects "Light", which means the name is matched without regard to case and shown in the list's
// spelling.
TEST_F(SettingsDialogTest, OpensShowingTheSettingsInForce)
{
    const struct
    {
        UserConfig config;
        const char* theme;
        const char* density;
        const char* workers;
    } cases[] = {
        {UserConfig{}, "Dark", "Comfortable", ""},
        {UserConfig{}
             .WithThemeName(QStringLiteral("light"))
             .WithDensityPreset(QStringLiteral("Compact"))
             .WithWorkerCountOverride(6)
             .WithFollowSymlinks(true)
             .WithCrossFilesystemBoundaries(false),
         "Light", "Compact", "6"},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, so that no control keeps a state from the case before. The
        // fixture's m_dialog is not used here.
        SettingsDialog dialog;
        m_viewModel =
            std::make_shared<SettingsViewModel>(c.config, m_themes, SettingsViewModel::Callbacks{});
        dialog.SetDataContext(m_viewModel);
        dialog.show();

        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings"));
        EXPECT_EQ(dialog.width(), 440);
        EXPECT_EQ(Part<QComboBox>(dialog, "ThemeCombo")->currentText(), c.theme);
        EXPECT_EQ(Part<QComboBox>(dialog, "DensityCombo")->currentText(), c.density);
        auto* workers = Part<QLineEdit>(dialog, "WorkerCountBox");
        EXPECT_EQ(workers->text(), c.workers);
        EXPECT_EQ(workers->placeholderText(), QStringLiteral("auto"));
        EXPECT_EQ(Part<QCheckBox>(dialog, "FollowSymlinksCheck")->isChecked(),
                  c.config.FollowSymlinks);
        EXPECT_EQ(Part<QCheckBox>(dialog, "CrossFsCheck")->isChecked(),
                  c.config.CrossFilesystemBoundaries);
        // Each preset shows its name; the themes their display names.
        auto* density = Part<QComboBox>(dialog, "DensityCombo");
        QStringList names;
        for (int i = 0; i < density->count(); ++i)
            names.append(density->itemText(i));
        EXPECT_EQ(names, QStringList({"Compact", "Comfortable", "Spacious"}));
        auto* close = Part<QPushButton>(dialog, "CloseButton");
        // One button has both roles, so Enter and Escape lead to the same result. Changes are
        // saved as they are made, which leaves nothing to confirm or discard.
        EXPECT_EQ(dialog.DefaultButton(), close);
        EXPECT_EQ(dialog.CancelButton(), close);
    }
}

// What the user does reaches the view model, which applies and saves it at once.
TEST_F(SettingsDialogTest, EveryChangeGoesToTheViewModelAtOnce)
{
    Open(UserConfig{});
    auto* theme = Find<QComboBox>("ThemeCombo");
    theme->setFocus();
    QTest::keyClick(theme, Qt::Key_Down);
    // Comparing the whole list also shows that opening the dialog did not apply "Dark" a second
    // time.
    EXPECT_EQ(m_applied, QStringList{"Light"});
    EXPECT_EQ(m_viewModel->SelectedTheme(), m_themes[1]);

    auto* density = Find<QComboBox>("DensityCombo");
    density->setFocus();
    QTest::keyClick(density, Qt::Key_Down);
    EXPECT_EQ(m_viewModel->SelectedDensity(), DensityPreset::Spacious);

    // Every text typed is sent, not only the finished one; each saves.
    const std::size_t saves = m_saved.size();
    QTest::keyClicks(Find<QLineEdit>("WorkerCountBox"), QStringLiteral("12"));
    EXPECT_EQ(m_viewModel->WorkerCountText(), QStringLiteral("12"));
    // The keys give two texts, "1" and then "12". With n saves before, entry n holds 1 and the
    // last entry, n + 1, holds 12. The assertion stops the test before a missing entry is read.
    ASSERT_EQ(m_saved.size(), saves + 2);
    EXPECT_EQ(m_saved[saves].WorkerCountOverride, 1);
    EXPECT_EQ(m_saved.back().WorkerCountOverride, 12);

    auto* follow = Find<QCheckBox>("FollowSymlinksCheck");
    // Clicks near the left edge, on the box itself. The middle of a check box stretched wider than
    // its label can lie outside the part that reacts to clicks.
    QTest::mouseClick(follow, Qt::LeftButton, {}, QPoint(4, follow->height() / 2));
    EXPECT_TRUE(m_viewModel->FollowSymlinks());
    auto* cross = Find<QCheckBox>("CrossFsCheck");
    QTest::mouseClick(cross, Qt::LeftButton, {}, QPoint(4, cross->height() / 2));
    EXPECT_FALSE(m_viewModel->CrossFilesystemBoundaries());

    // The last save came from the check box, yet it must still carry the theme and density chosen
    // earlier: each change builds on the config before it.
    EXPECT_EQ(m_saved.back().ThemeName, QStringLiteral("Light"));
    EXPECT_EQ(m_saved.back().DensityPreset, QStringLiteral("Spacious"));
    EXPECT_TRUE(m_saved.back().FollowSymlinks);
    EXPECT_FALSE(m_saved.back().CrossFilesystemBoundaries);
    EXPECT_TRUE(m_errors.isEmpty());
}

// And what the view model announces reaches the controls.
TEST_F(SettingsDialogTest, TheControlsFollowTheViewModel)
{
    Open(UserConfig{});
    m_viewModel->SetSelectedTheme(m_themes[1]);
    m_viewModel->SetSelectedDensity(DensityPreset::Compact);
    // Text from the view model is shown as it stands, even "abc", which the box refuses when it is
    // typed.
    m_viewModel->SetWorkerCountText(QStringLiteral("abc"));
    m_viewModel->SetFollowSymlinks(true);
    m_viewModel->SetCrossFilesystemBoundaries(false);

    EXPECT_EQ(Find<QComboBox>("ThemeCombo")->currentText(), QStringLiteral("Light"));
    EXPECT_EQ(Find<QComboBox>("DensityCombo")->currentText(), QStringLiteral("Compact"));
    EXPECT_EQ(Find<QLineEdit>("WorkerCountBox")->text(), QStringLiteral("abc"));
    EXPECT_TRUE(Find<QCheckBox>("FollowSymlinksCheck")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("CrossFsCheck")->isChecked());
}

// The worker box refuses what is no worker count a scan would start; blank stays automatic.
TEST_F(SettingsDialogTest, TheWorkerBoxTakesOnlyCountsAScanStarts)
{
    // Asked of ScanOptions and not written out as a number, so the expected texts follow the
    // limit.
    const int most = core::ScanOptions::MaxWorkerCount();
    const QString mostText = QString::number(most);
    // Keys are judged one at a time, and a refused one leaves the text as it was: in "-3" the
    // minus is dropped and the 3 stays. If the limit were 64, "640" would stop at "64", and
    // "100000" would stop at "10", since 100 is already too many.
    const struct
    {
        QString typed;
        QString shown;
    } cases[] = {
        {QStringLiteral("abc"), QString()},
        {QStringLiteral("0"), QString()},
        {QStringLiteral("-3"), QStringLiteral("3")},
        {QStringLiteral(" 8"), QStringLiteral("8")},
        {mostText + QStringLiteral("0"), mostText},
        {QStringLiteral("100000"), QStringLiteral("100000").left(mostText.size())},
    };
    Open(UserConfig{});
    auto* box = Find<QLineEdit>("WorkerCountBox");
    for (const auto& c : cases) {
        box->clear();
        // Cleared after the box, so that a save caused by emptying it is not counted among those
        // of the typing.
        m_saved.clear();
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text(), c.shown) << c.typed.toStdString();
        // Looks at the saves on the way too, not just the final text. An automatic count has no
        // value and is read as 0, which passes.
        for (const UserConfig& saved : m_saved)
            EXPECT_LE(saved.WorkerCountOverride.value_or(0), most) << c.typed.toStdString();
    }
    // A refused keystroke is not silent: the note under the box says what it takes, until the
    // next keystroke it takes.
    auto* refusal = Find<QWidget>("WorkerCountRefusal");
    box->clear();
    EXPECT_FALSE(refusal->isVisible());
    QTest::keyClicks(box, QStringLiteral("x"));
    ASSERT_TRUE(refusal->isVisible());
    EXPECT_EQ(qobject_cast<QLabel*>(refusal)->text(),
              QStringLiteral("Only blank, or a whole number from 1 to ") + mostText + ".");
    QTest::keyClicks(box, QStringLiteral("4"));
    EXPECT_FALSE(refusal->isVisible());

    // An emptied box is automatic again.
    box->setText(QStringLiteral("12"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QString());
    // The first Backspace leaves "1" and the second leaves nothing, so only the last save tells.
    // It must hold no value at all, not 0.
    EXPECT_EQ(m_saved.back().WorkerCountOverride, std::nullopt);
}

// A screen reader names each labelled control by its label, not by the value it holds.
TEST_F(SettingsDialogTest, LabelledControlsAreNamedByTheirLabels)
{
    // Gives the worker box a value, so that a name wrongly taken from its content would read "6"
    // and fail.
    Open(UserConfig{}.WithWorkerCountOverride(6));
    const struct
    {
        const char* part;
        const char* label;
    } cases[] = {
        {"ThemeCombo", "Theme"},
        {"DensityCombo", "Density"},
        {"WorkerCountBox", "Scan worker threads"},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* control =
            QAccessible::queryAccessibleInterface(Find<QWidget>(c.part));
        ASSERT_NE(control, nullptr) << c.part;
        EXPECT_EQ(control->text(QAccessible::Name), c.label) << c.part;
    }
    // The combo boxes still tell what they hold, as their value and as the text a screen reader
    // reads after the name ("Density, Comfortable"), and open their list when pressed.
    for (const char* part : {"ThemeCombo", "DensityCombo"}) {
        auto* box = Find<QComboBox>(part);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(box)->textInterface();
        ASSERT_NE(text, nullptr) << part;
        // Keeps the next comparison from passing on two empty strings.
        EXPECT_FALSE(box->currentText().isEmpty()) << part;
        EXPECT_EQ(text->text(0, text->characterCount()), box->currentText()) << part;
    }
    auto* density = Find<QComboBox>("DensityCombo");
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(density);
    EXPECT_EQ(control->text(QAccessible::Value), QStringLiteral("Comfortable"));
    EXPECT_EQ(control->role(), QAccessible::ComboBox);
    // Must hold before child 0 is used; that single child stands for the list the combo box opens.
    ASSERT_EQ(control->childCount(), 1);
    EXPECT_EQ(control->child(0)->object(), density->view());
    control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(density->view()->isVisible());
    EXPECT_TRUE(control->state().expanded);
    // Closes the list again, since an open popup keeps hold of mouse and keyboard input.
    density->hidePopup();
}

// ApplyTheme returns an error for "Broken", so the view model reports it, goes back to "Dark" and
// saves nothing. The combo box has to follow it back, or it would show a theme that is not in
// force.
TEST_F(SettingsDialogTest, AThemeThatFailsToApplyPutsTheOneInForceBack)
{
    Open(UserConfig{});
    auto* theme = Find<QComboBox>("ThemeCombo");
    theme->setFocus();
    QTest::keyClick(theme, Qt::Key_End); // "Broken"
    // Lets queued events run, so the combo box is checked once it has settled.
    QApplication::processEvents();

    EXPECT_EQ(theme->currentText(), QStringLiteral("Dark"));
    EXPECT_EQ(m_viewModel->SelectedTheme(), m_themes[0]);
    EXPECT_EQ(m_errors, QStringList{"Couldn't apply theme"});
    EXPECT_TRUE(m_saved.empty());
}

// The click runs the whole chain: the picker gives a path, ImportTheme adds "Ocean" to the three
// themes, and the new list of four reaches the combo box, where "Ocean" is selected and applied.
TEST_F(SettingsDialogTest, ImportAddsTheThemeAndSelectsIt)
{
    Open(UserConfig{});
    auto* import = Find<QPushButton>("ImportThemeButton");
    EXPECT_TRUE(import->isEnabled());
    EXPECT_EQ(import->toolTip(),
              QStringLiteral("Import a theme file (.axaml) into your themes folder"));
    import->click();
    QApplication::processEvents();

    auto* theme = Find<QComboBox>("ThemeCombo");
    EXPECT_EQ(theme->count(), 4);
    EXPECT_EQ(theme->currentText(), QStringLiteral("Ocean"));
    EXPECT_EQ(m_applied.last(), QStringLiteral("Ocean"));

    // Without an import to run, the button is disabled.
    SettingsDialog bare;
    bare.SetDataContext(std::make_shared<SettingsViewModel>(UserConfig{}, m_themes,
                                                            SettingsViewModel::Callbacks{}));
    EXPECT_FALSE(Part<QPushButton>(bare, "ImportThemeButton")->isEnabled());
}

TEST_F(SettingsDialogTest, CloseEnterEscapeAndTheWindowManagerCloseIt)
{
    test::ExpectEachCloses(
        [this] {
            // Passed as a factory, because a dialog that one action has closed cannot show that
            // the next action closes it too.
            auto dialog = std::make_unique<SettingsDialog>();
            dialog->SetDataContext(std::make_shared<SettingsViewModel>(
                UserConfig{}, m_themes, SettingsViewModel::Callbacks{}));
            return dialog;
        },
        test::ClosingActions("CloseButton", {{"Enter in the worker box", [](QDialog& d) {
                                                  // Enter is also tried from inside the line edit,
                                                  // which gets the key first and must not keep it from
                                                  // closing the dialog.
                                                  Part<QLineEdit>(d, "WorkerCountBox")->setFocus();
                                                  test::PressKey(d, Qt::Key_Return);
                                              }}}));
}

// A density chosen in the open dialog restyles it at once: its buttons take the new padding
// and the dialog fits its height again.
TEST(SettingsDialogStyleTest, ADensityChosenHereRestylesTheOpenDialog)
{
    test::TempDir dir;
    // Locals are destroyed in reverse order, so the dialog and its callbacks go before the manager
    // and styler they depend on, and the resources those two share go after them.
    ApplicationResources resources;
    ThemeManager themes(resources, QString::fromStdString(dir.PathString()));
    ApplicationStyler styler(*qApp, resources);
    QString error;
    ASSERT_TRUE(themes.TryApplyTheme(QStringLiteral("Dark"), error));

    SettingsViewModel::Callbacks callbacks;
    // Sets the preset first and then applies the current theme again, so that the theme is applied
    // with the new density. A failure text goes back to the view model as the error.
    callbacks.ApplyDensity = [&](DensityPreset preset) -> std::optional<QString> {
        themes.SetDensity(preset);
        QString failure;
        if (themes.TryApplyTheme(themes.CurrentThemeName(), failure))
            return std::nullopt;
        return failure;
    };
    SettingsDialog dialog;
    dialog.SetDataContext(std::make_shared<SettingsViewModel>(
        UserConfig{}, themes.EnumerateThemes(), std::move(callbacks)));
    dialog.show();
    // Lets styling and layout finish before the sizes are taken; otherwise the later comparison
    // would start from unsettled values.
    QApplication::processEvents();
    auto* close = Part<QPushButton>(dialog, "CloseButton");
    const QSize comfortableButton = close->size();
    const int comfortableHeight = dialog.height();

    auto* density = Part<QComboBox>(dialog, "DensityCombo");
    density->setFocus();
    QTest::keyClick(density, Qt::Key_Down); // Spacious
    QApplication::processEvents();

    EXPECT_GT(close->width(), comfortableButton.width());
    EXPECT_GT(close->height(), comfortableButton.height());
    EXPECT_GT(dialog.height(), comfortableHeight);
    EXPECT_EQ(dialog.width(), 440);
    // The dialog must have grown enough to hold the larger button with room below it: at a height
    // of 400, the button's bottom edge may be at 380 at most.
    EXPECT_LE(close->geometry().bottom(), dialog.height() - 20);
}

} // namespace
} // namespace harkel::ui
