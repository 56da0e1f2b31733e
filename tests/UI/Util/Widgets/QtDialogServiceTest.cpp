/*
 * Runs dialog requests of the service against a real owner widget and checks both the dialog shown
 * and the answer its coroutine yields. A request has its dialog up by the time the call returns,
 * so Showing can find it among the owner's children while the task is pending. Answer then acts on
 * that dialog, waits for the task and checks that the dialog is gone. Tables of cases send the
 * different ways of closing a dialog down this path. The last test destroys the owner instead and
 * expects the answers of a cancel.
 */
#include "UI/Util/Widgets/QtDialogService.h"

#include "Support/Qt/ViewModelTestSupport.h"
#include "Support/TempDir.h"
#include "UI/Dialogs/ConfirmDeleteDialog.h"
#include "UI/Dialogs/DialogTestSupport.h"
#include "UI/Dialogs/ErrorDialog.h"
#include "UI/Dialogs/PickDiskDialog.h"
#include "UI/Dialogs/PropertiesDialog.h"
#include "UI/Dialogs/ScanIssuesDialog.h"
#include "UI/Dialogs/SelectMountsDialog.h"
#include "UI/Dialogs/SettingsDialog.h"
#include "UI/ViewModels/ScanIssuesViewModel.h"
#include "UI/ViewModels/SettingsViewModel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <functional>

namespace harkel::ui {
namespace {

using test::Part;

// Pairs a parent window with a service bound to it. Tests start a request first and then pass its
// task to Answer, naming the dialog class they expect to find.
class QtDialogServiceTest : public testing::Test
{
protected:
    // The dialog a request shows: one, modal over the owner.
    template <typename Dialog> Dialog* Showing()
    {
        const QList<Dialog*> dialogs = m_owner->findChildren<Dialog*>();
        EXPECT_EQ(dialogs.size(), 1);
        // EXPECT_EQ records the failure but does not leave the function, so this keeps first()
        // from running on an empty list.
        if (dialogs.size() != 1)
            return nullptr;
        Dialog* dialog = dialogs.first();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(dialog->parentWidget(), m_owner.get());
        return dialog;
    }

    // Acts on the dialog the task shows, then waits for the task's answer; the dialog is gone
    // by then.
    template <typename Dialog, typename T>
    T Answer(QCoro::Task<T> task, const std::function<void(Dialog&)>& act)
    {
        // The caller's argument has already started the request, so the dialog can be looked up
        // before the task is awaited.
        Dialog* dialog = Showing<Dialog>();
        // If no dialog was found the failure is already recorded, and only the action is skipped.
        if (dialog)
            act(*dialog);
        // A void result cannot be stored in a variable, so the two kinds of task need separate
        // branches that otherwise do the same.
        if constexpr (std::is_void_v<T>) {
            test::WaitFor(std::move(task));
            QApplication::processEvents();
            EXPECT_TRUE(m_owner->findChildren<Dialog*>().isEmpty());
        } else {
            T answer = test::WaitFor(std::move(task));
            // An event pass comes before the check so that cleanup still queued when the task
            // finishes can run.
            QApplication::processEvents();
            EXPECT_TRUE(m_owner->findChildren<Dialog*>().isEmpty());
            return answer;
        }
    }

    // The returned function keeps the pointer, not a copy of the text, so button must outlive it;
    // the callers pass string literals. Taking QDialog& lets one action serve every dialog class,
    // since a function on the base converts to the one Answer expects.
    static std::function<void(QDialog&)> Click(const char* button)
    {
        return [button](QDialog& d) { Part<QPushButton>(d, button)->click(); };
    }

    // Declared before the service, which is built from the raw pointer.
    std::unique_ptr<QWidget> m_owner = std::make_unique<QWidget>();
    QtDialogService m_service{m_owner.get()};
};

TEST_F(QtDialogServiceTest, ConfirmDeleteIsTrueOnlyThroughTheDeleteButton)
{
    const struct
    {
        const char* what;
        std::function<void(QDialog&)> act;
        bool confirmed;
    } cases[] = {
        {"delete", Click("DeleteButton"), true},
        {"cancel", Click("CancelButton"), false},
        {"escape", [](QDialog& d) { test::PressKey(d, Qt::Key_Escape); }, false},
        {"window manager", [](QDialog& d) { test::CloseByWindowManager(d); }, false},
    };
    for (const auto& c : cases) {
        QCoro::Task<bool> task = m_service.ConfirmDeleteAsync(QStringLiteral("logs"), 1536, 3);
        // Read before Answer closes the dialog, while the task is still pending.
        EXPECT_EQ(Part<QLabel>(*Showing<ConfirmDeleteDialog>(), "MessageText")->text(),
                  ConfirmDeleteDialog::Question(QStringLiteral("logs"), 1536, 3));
        EXPECT_EQ(Answer<ConfirmDeleteDialog>(std::move(task), c.act), c.confirmed) << c.what;
    }
}

TEST_F(QtDialogServiceTest, DialogsWithoutAnAnswerCompleteWhenClosed)
{
    QCoro::Task<> error = m_service.ShowErrorAsync(QStringLiteral("Couldn't delete"),
                                                   QStringLiteral("Permission denied"));
    EXPECT_EQ(Showing<ErrorDialog>()->windowTitle(), QStringLiteral("Couldn't delete"));
    Answer<ErrorDialog>(std::move(error), Click("OkButton"));

    QCoro::Task<> properties = m_service.ShowPropertiesAsync(
        test::SampleProperties(QStringLiteral("/data/logs"), 1536, 3));
    // Valid only until Answer below, after which the dialog is destroyed.
    PropertiesDialog* shown = Showing<PropertiesDialog>();
    EXPECT_EQ(Part<QLabel>(*shown, "NameText")->text(), QStringLiteral("logs"));
    // Given no clipboard service: it makes its own when it first copies.
    EXPECT_EQ(shown->Clipboard(), nullptr);
    Answer<PropertiesDialog>(std::move(properties),
                             [](QDialog& d) { test::PressKey(d, Qt::Key_Escape); });

    // A single issue, so the header is expected in the singular: "1 item".
    core::ScanIssue issue{"/data/secret", core::ScanIssueKind::PermissionDenied};
    QCoro::Task<> issues = m_service.ShowScanIssuesAsync(ScanIssuesViewModel({issue}));
    EXPECT_EQ(Part<QLabel>(*Showing<ScanIssuesDialog>(), "HeaderText")->text(),
              QStringLiteral("1 item couldn't be read during the scan."));
    EXPECT_EQ(Showing<ScanIssuesDialog>()->Clipboard(), nullptr);
    Answer<ScanIssuesDialog>(std::move(issues), Click("CloseButton"));

    // Dark is the only theme on offer, which is why the combo box is expected to show it.
    auto settings = std::make_shared<SettingsViewModel>(
        UserConfig{},
        QList<ThemeInfo>{ThemeInfo{.Name = QStringLiteral("Dark"),
                                   .IsBundled = true,
                                   .BundledResourceName = {},
                                   .FilePath = {},
                                   .ExplicitDisplayName = {}}},
        SettingsViewModel::Callbacks{});
    QCoro::Task<> shownSettings = m_service.ShowSettingsAsync(settings);
    EXPECT_EQ(Part<QComboBox>(*Showing<SettingsDialog>(), "ThemeCombo")->currentText(),
              QStringLiteral("Dark"));
    Answer<SettingsDialog>(std::move(shownSettings),
                           [](QDialog& d) { test::CloseByWindowManager(d); });
}

TEST_F(QtDialogServiceTest, SelectMountsTellsACancelFromAnEmptySelection)
{
    const std::vector<core::MountInfo> mounts{test::SampleMount("/data/usb"),
                                              test::SampleMount("/data/nas", true)};
    const struct
    {
        const char* what;
        std::function<void(QDialog&)> act;
        // Three outcomes have to stay apart: no value for a cancel, an empty list when Start is
        // pressed with everything checked, and otherwise the mount points left unchecked. Started
        // as opened, the dialog answers /data/nas alone, so that mount begins unchecked and
        // /data/usb begins checked.
        std::optional<std::vector<std::string>> unchecked;
    } cases[] = {
        {"start as opened", Click("StartButton"), std::vector<std::string>{"/data/nas"}},
        {"select all, start",
         [](QDialog& d) {
             Part<QPushButton>(d, "SelectAllButton")->click();
             Part<QPushButton>(d, "StartButton")->click();
         },
         std::vector<std::string>{}},
        {"cancel", Click("CancelButton"), std::nullopt},
        {"window manager", [](QDialog& d) { test::CloseByWindowManager(d); }, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Answer<SelectMountsDialog>(m_service.SelectMountsAsync(mounts), c.act),
                  c.unchecked)
            << c.what;
    }
}

TEST_F(QtDialogServiceTest, PickDiskAnswersTheChosenMountPoint)
{
    // The first disk is selected from the start: Open or Return without moving answers "/", and
    // one press of Down reaches the second. Its name holds a two-byte UTF-8 character that must
    // come back as the same bytes.
    const std::vector<core::MountInfo> disks{test::SampleMount("/"),
                                             test::SampleMount("/mnt/caf\xc3\xa9")};
    const struct
    {
        const char* what;
        std::function<void(QDialog&)> act;
        std::optional<std::string> picked;
    } cases[] = {
        {"open", Click("OpenButton"), "/"},
        {"enter", [](QDialog& d) { test::PressKey(d, Qt::Key_Return); }, "/"},
        {"second row",
         [](QDialog& d) {
             test::PressKey(d, Qt::Key_Down);
             Part<QPushButton>(d, "OpenButton")->click();
         },
         "/mnt/caf\xc3\xa9"},
        {"cancel", Click("CancelButton"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Answer<PickDiskDialog>(m_service.PickDiskAsync(disks), c.act), c.picked)
            << c.what;
}

TEST_F(QtDialogServiceTest, ThemeFilePickerOffersHarkelThemesThenAllFiles)
{
    test::TempDir dir;
    // The file has to exist on disk, because a dialog in ExistingFile mode does not accept a name
    // that is missing.
    const auto theme = dir.WriteFile("Ocean.axaml", "<ResourceDictionary/>");
    const std::function<void(QFileDialog&)> check = [&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Import Harkel theme"));
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(d.nameFilters(), QStringList({QStringLiteral("Harkel theme (*.axaml)"),
                                                QStringLiteral("All files (*)")}));
    };

    const std::optional<QString> picked =
        Answer<QFileDialog>(m_service.PickThemeFileAsync(), [&](QFileDialog& d) {
            check(d);
            d.setDirectory(QString::fromStdString(dir.PathString()));
            d.selectFile(QString::fromStdString(theme.string()));
            // QFileDialog declares accept() protected, while QDialog has it public. The call is
            // virtual, so going through the base still runs the file dialog's own checks.
            static_cast<QDialog&>(d).accept();
        });
    EXPECT_EQ(picked, QString::fromStdString(theme.string()));

    EXPECT_EQ(
        Answer<QFileDialog>(m_service.PickThemeFileAsync(), [&](QFileDialog& d) { d.reject(); }),
        std::nullopt);
}

// Nothing waits on a dialog that is gone: the owner window closing destroys the dialog, and the
// request answers as if it had been cancelled.
TEST_F(QtDialogServiceTest, ADialogDestroyedWithItsOwnerEndsTheRequest)
{
    // Three requests are pending on one owner at once, so its destruction has to end each of them.
    // The tasks are awaited only after the reset.
    QCoro::Task<bool> confirm = m_service.ConfirmDeleteAsync(QStringLiteral("a"), 1, std::nullopt);
    QCoro::Task<std::optional<std::vector<std::string>>> mounts =
        m_service.SelectMountsAsync({test::SampleMount("/data/usb")});
    QCoro::Task<std::optional<QString>> theme = m_service.PickThemeFileAsync();
    m_owner.reset();
    EXPECT_FALSE(test::WaitFor(std::move(confirm)));
    EXPECT_EQ(test::WaitFor(std::move(mounts)), std::nullopt);
    EXPECT_EQ(test::WaitFor(std::move(theme)), std::nullopt);
}

} // namespace
} // namespace harkel::ui
