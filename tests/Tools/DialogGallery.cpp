// Shows one of the program's dialogs with sample contents over a stand-in main window, in a
// chosen theme and density, through the dialog service as the program does; for looking at
// them (screenshots, a screen reader) without staging a real disk, scan or failure.
//
//     harkel_dialog_gallery <dialog> [theme] [density]
//
// dialog: confirm-delete, error, pick-disk, select-mounts, properties, scan-issues, settings.
// It ends when the dialog closes.
#include "UI/Dialogs/DialogTestSupport.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Theming/EmbeddedFonts.h"
#include "UI/Theming/ThemeManager.h"
#include "UI/Util/Widgets/ApplicationStyler.h"
#include "UI/Util/Widgets/QtDialogService.h"
#include "UI/ViewModels/PropertiesViewModel.h"
#include "UI/ViewModels/ScanIssuesViewModel.h"
#include "UI/ViewModels/SettingsViewModel.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <map>

using namespace harkel;
using namespace harkel::ui;

namespace {

core::MountInfo Mount(std::string path, std::string type, std::int64_t sizeGb,
                      std::optional<std::int64_t> freeGb, core::MediaKind media,
                      bool network = false)
{
    core::MountInfo mount;
    mount.Path = std::move(path);
    mount.FilesystemType = std::move(type);
    // Sizes are given in binary gigabytes: 476 << 30 is 511,101,108,224 bytes.
    mount.SizeBytes = sizeGb << 30;
    // Without a free figure the field keeps its default, which gives the dialog a disk whose free
    // space was not supplied.
    if (freeGb)
        mount.FreeBytes = *freeGb << 30;
    mount.Media = media;
    mount.IsNetworkMount = network;
    return mount;
}

// Waits for a task and drops its result, so that dialogs with different answers can all be
// returned as one task type. The task is taken by value and so lives in this coroutine's frame
// until it ends.
template <typename T> QCoro::Task<> Discard(QCoro::Task<T> task)
{
    co_await task;
}

// A plain function rather than a coroutine: it picks the dialog by name and hands back its task.
// The dialog service and theme manager are captured by reference in the settings callbacks, so
// both must outlive the dialog.
QCoro::Task<> Show(IDialogService& dialogs, const QString& which, ThemeManager& themes)
{
    if (which == QLatin1String("confirm-delete")) {
        return Discard(
            dialogs.ConfirmDeleteAsync(QStringLiteral("node_modules"), 734'003'200, 48'213));
    } else if (which == QLatin1String("error")) {
        return dialogs.ShowErrorAsync(
            QStringLiteral("Couldn't delete"),
            QStringLiteral("Couldn't delete '/home/ana/Projects/website/build/cache/"
                           "a-very-long-generated-file-name-0123456789abcdef.bin': "
                           "Permission denied"));
    } else if (which == QLatin1String("pick-disk")) {
        return Discard(dialogs.PickDiskAsync({
            Mount("/", "ext4", 476, 121, core::MediaKind::Nvme),
            Mount("/home", "btrfs", 931, 402, core::MediaKind::Ssd),
            Mount("/media/ana/Backup 2TB", "exfat", 1863, 96, core::MediaKind::Hdd),
            Mount("/mnt/scratch", "xfs", 200, std::nullopt, core::MediaKind::Unknown),
        }));
    } else if (which == QLatin1String("select-mounts")) {
        return Discard(dialogs.SelectMountsAsync({
            Mount("/srv/data/usb", "vfat", 58, 12, core::MediaKind::Unknown),
            Mount("/srv/data/nas", "nfs4", 3725, 1100, core::MediaKind::Unknown, true),
            Mount("/srv/data/archive", "ext4", 931, 20, core::MediaKind::Hdd),
            // Told apart only by their ends.
            Mount("/srv/data/projects/customer-archive-2019/raw-footage/camera-a/card-01", "exfat",
                  238, 5, core::MediaKind::Unknown),
            Mount("/srv/data/projects/customer-archive-2019/raw-footage/camera-a/card-02", "exfat",
                  238, 71, core::MediaKind::Unknown),
        }));
    } else if (which == QLatin1String("properties")) {
        test::SampleItem item;
        // A real folder, for a real modification time and attributes.
        item.Path = QStringLiteral("/usr/share/doc");
        // Exactly 700 binary megabytes: 700 * 1,048,576.
        item.Size = 734'003'200;
        item.Count = 48'213;
        return dialogs.ShowPropertiesAsync(PropertiesViewModel::FromItem(item));
    } else if (which == QLatin1String("scan-issues")) {
        std::vector<core::ScanIssue> issues;
        // Every third entry, from 0 to 39, is an I/O error: 14 of them against 26 refused
        // permissions. The long path added below makes 41 issues in all.
        for (int i = 0; i < 40; ++i) {
            issues.push_back(
                {"/var/lib/private/service-" + std::to_string(i) + "/state",
                 i % 3 ? core::ScanIssueKind::PermissionDenied : core::ScanIssueKind::IoError});
        }
        // Placed second, so the long path stands near the top of the list between short ones.
        issues.insert(issues.begin() + 1,
                      {"/home/ana/.cache/a-rather-long-folder-name-that-wraps/and/goes/deeper/"
                       "still/and-deeper",
                       core::ScanIssueKind::PermissionDenied});
        return dialogs.ShowScanIssuesAsync(ScanIssuesViewModel(issues));
    } else if (which == QLatin1String("settings")) {
        SettingsViewModel::Callbacks callbacks;
        // For this callback and the next, an empty result means success and a text is the error.
        callbacks.ApplyTheme = [&themes](const QString& name) -> std::optional<QString> {
            QString error;
            if (themes.TryApplyTheme(name, error))
                return std::nullopt;
            return error;
        };
        callbacks.ApplyDensity = [&themes](DensityPreset preset) -> std::optional<QString> {
            const DensityPreset previous = themes.Density();
            // The density goes in first because the current theme is then applied again at it. If
            // that fails, the previous value is put back, so the manager does not report a density
            // that is not on screen.
            themes.SetDensity(preset);
            QString error;
            if (themes.TryApplyTheme(themes.CurrentThemeName(), error))
                return std::nullopt;
            themes.SetDensity(previous);
            return error;
        };
        callbacks.ShowError = [&dialogs](const QString& title, const QString& message) {
            return dialogs.ShowErrorAsync(title, message);
        };
        callbacks.PickThemeFile = [&dialogs] { return dialogs.PickThemeFileAsync(); };
        // The path is a by-value parameter and so is kept in the coroutine's frame. The result
        // carries either the imported theme's name or the error, with the other left empty.
        callbacks.ImportTheme =
            [&themes](QString path) -> QCoro::Task<SettingsViewModel::ImportResult> {
            QString name;
            QString error;
            if (themes.TryImportTheme(path, name, error))
                co_return SettingsViewModel::ImportResult{name, std::nullopt};
            co_return SettingsViewModel::ImportResult{std::nullopt, error};
        };
        callbacks.ListThemes = [&themes] { return themes.EnumerateThemes(); };
        // Starts from the theme and density in force, so the choices given on the command line are
        // what the dialog is handed.
        UserConfig config = UserConfig{}
                                .WithThemeName(themes.CurrentThemeName())
                                .WithDensityPreset(DensityPresetName(themes.Density()));
        return dialogs.ShowSettingsAsync(std::make_shared<SettingsViewModel>(
            std::move(config), themes.EnumerateThemes(), std::move(callbacks)));
    }
    // An error dialog is still shown for an unknown name, so the caller gets a task to wait for as
    // with the others.
    std::fprintf(stderr, "unknown dialog: %s\n", qPrintable(which));
    return dialogs.ShowErrorAsync(QStringLiteral("Gallery"), QStringLiteral("Unknown dialog."));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("harkel-dialog-gallery"));
    EmbeddedFonts::Register();
    const QStringList args = QApplication::arguments();
    // The first argument is the program's own name, so a dialog name needs at least two entries.
    // Exit code 2 stands for a missing dialog name or a theme that cannot be applied.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: harkel_dialog_gallery <dialog> [theme] [density]\n");
        return 2;
    }

    ApplicationResources& resources = ApplicationResources::Instance();
    ApplicationStyler styler(application, resources);
    // An empty folder in place of the user's own themes, so these cannot change what is shown; it
    // is deleted when main ends.
    QTemporaryDir userThemes;
    ThemeManager themes(resources, userThemes.path());
    // Set before the theme is applied below, so that one application covers both. A density that
    // cannot be parsed falls back to Comfortable.
    if (args.size() > 3)
        themes.SetDensity(ParseDensityPreset(args[3]).value_or(DensityPreset::Comfortable));
    QString error;
    if (!themes.TryApplyTheme(args.size() > 2 ? args[2] : QStringLiteral("Dark"), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    // Declared before the dialog service, which is given its address, and so destroyed after it.
    QMainWindow owner;
    owner.setWindowTitle(QStringLiteral("Harkel"));
    owner.resize(1200, 800);
    owner.show();
    QtDialogService dialogs(&owner);
    // Stays false if the event loop ends before the dialog's task does, and the program then
    // returns 1.
    bool done = false;
    // Runs once the event loop has started. A quit() called before exec() would have no effect,
    // and a dialog that finished at once would leave the program running.
    QTimer::singleShot(0, [&] {
        // The lambda captures nothing and takes what it needs as parameters, because captures live
        // in the lambda object, which is gone after this statement, while parameters are kept in
        // the coroutine's frame. The name is copied; the references point to locals of main, which
        // last until exec() returns. The returned task may be dropped, since a QCoro task starts
        // at once and runs on without its handle.
        [](IDialogService& d, QString which, ThemeManager& t, bool& finished) -> QCoro::Task<> {
            QCoro::Task<> shown = Show(d, which, t);
            co_await shown;
            finished = true;
            QApplication::quit();
        }(dialogs, args[1], themes, done);
    });
    QApplication::exec();
    return done ? 0 : 1;
}
