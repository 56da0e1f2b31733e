// The program as a user meets it: the real start-up, window, services, dialogs and desktop
// tools, offscreen, driven through its widgets.
#include "Core/Model/DirectoryNode.h"
#include "Support/EnvGuard.h"
#include "Support/Qt/PendingEvents.h"
#include "Support/Qt/QtPrinting.h"
#include "Support/TempDir.h"
#include "UI/App.h"
#include "UI/BreadcrumbBar.h"
#include "UI/Controls/TreemapControl.h"
#include "UI/Dialogs/ConfirmDeleteDialog.h"
#include "UI/MainWindow.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/ViewModels/ListRowViewModel.h"
#include "UI/ViewModels/ListRowsModel.h"
#include "UI/ViewModels/MainWindowViewModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

constexpr int Timeout = 30000;

class MainWindowEndToEndTest : public testing::Test
{
protected:
    MainWindowEndToEndTest()
    {
        // Settings, themes and the trash of this test's own.
        ::setenv("HOME", (m_dir.PathString() + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_dir.PathString() + "/home/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_dir.PathString() + "/home/.local/share").c_str(), 1);
        m_dir.MakeDir("home/.local/share");
    }

    QString SettingsPath() const
    {
        return QString::fromStdString(m_dir.PathString() + "/home/.config/Harkel/settings.json");
    }

    // Starts the program as its entry point does, with this command line.
    MainWindow& Start(std::vector<std::string> arguments)
    {
        m_app.reset();
        m_app = std::make_unique<App>(m_resources, SettingsPath(),
                                      QString::fromStdString(m_dir.PathString() + "/themes"));
        m_app->SetArguments(std::move(arguments));
        m_app->Initialize();
        m_app->OnFrameworkInitializationCompleted();
        return *m_app->MainWindow();
    }

    MainWindow& Window() const { return *m_app->MainWindow(); }
    MainWindowViewModel& Vm() const { return *Window().ViewModel(); }
    template <typename T> T* Part(const char* name) const
    {
        return Window().findChild<T*>(QLatin1String(name));
    }
    QString Status() const { return Part<QLabel>("StatusTextBlock")->text(); }
    // The scan has ended and the view model has finished it (the last refresh, the commands):
    // the last report already says "Done" a moment before.
    bool ScanDone() const
    {
        return QTest::qWaitFor(
            [&] { return Status().startsWith(QStringLiteral("Done")) && !Vm().IsScanRunning(); },
            Timeout);
    }

    // The treemap tile of a name, once the last layout asked for is in: its point to click (a
    // directory's header band, a file's middle).
    QPoint TilePoint(const char* name) const
    {
        auto* treemap = Part<TreemapControl>("TreemapHost");
        QPoint found;
        const bool laidOut = QTest::qWaitFor(
            [&] {
                if (!treemap->Tiles() || treemap->IsLayoutRunning() || treemap->IsLayoutPending())
                    return false;
                for (const TreemapTile& tile : *treemap->Tiles()) {
                    if (tile.RawName != name)
                        continue;
                    const QRectF screen = treemap->Viewport().WorldToScreen(tile.Bounds);
                    found = (tile.Kind == TileKind::Directory ? screen.topLeft() + QPointF(3, 3)
                                                              : screen.center())
                                .toPoint();
                    return true;
                }
                return false;
            },
            Timeout);
        EXPECT_TRUE(laidOut) << "no tile " << name;
        return found;
    }

    // The list's row of a name.
    QRect RowRect(const std::string& name) const
    {
        auto* list = Part<QTableView>("ListPane");
        const ListRowsModel& rows = *Vm().ListRowsView();
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.RowAt(row)->NameBytes() == name)
                return list->visualRect(rows.index(row, ListRowsModel::NameColumn));
        }
        ADD_FAILURE() << "no row " << name;
        return {};
    }

    test::EnvGuard m_environment{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    test::TempDir m_dir;
    ApplicationResources m_resources;
    std::unique_ptr<App> m_app;
};

TEST_F(MainWindowEndToEndTest, AUserScansLooksAroundDeletesAndArrangesThePanes)
{
    // A plan of 24 files, 81 MB, on a pretend drive of 100 MB.
    {
        std::ofstream plan(m_dir.Path() / "plan.txt");
        for (int i = 0; i < 10; ++i)
            plan << (3 << 20) << "\t/plan/photos/2024/img" << i << ".jpg\n";
        for (int i = 0; i < 5; ++i)
            plan << (2 << 20) << "\t/plan/photos/2023/img" << i << ".jpg\n";
        for (int i = 0; i < 8; ++i)
            plan << (5 << 20) << "\t/plan/music/track" << i << ".flac\n";
        plan << (1 << 20) << "\t/plan/docs/report.pdf\n";
    }
    Start({"--fake-scan", m_dir.PathString() + "/plan.txt", "--fake-capacity", "100MB"});
    ASSERT_TRUE(ScanDone()) << Status().toStdString();
    EXPECT_EQ(Status(), "Done \u00b7 81.0 MB across 24 items \u00b7 19.0 MB free of 100.0 MB");

    // Drill into the plan, then into its music, in the treemap.
    auto* treemap = Part<TreemapControl>("TreemapHost");
    for (const char* directory : {"plan", "music"})
        QTest::mouseClick(treemap, Qt::LeftButton, {}, TilePoint(directory));
    ASSERT_EQ(Vm().SelectedNode()->Name(), "music");
    const auto* breadcrumb = Part<BreadcrumbBar>("Breadcrumb");
    ASSERT_EQ(breadcrumb->Segments().size(), 3u);
    EXPECT_EQ(breadcrumb->Segments().back().Name, "music");

    // Back with the mouse's back button.
    QTest::mouseClick(treemap, Qt::BackButton);
    EXPECT_EQ(Vm().SelectedNode()->Name(), "plan");
    EXPECT_EQ(breadcrumb->Segments().size(), 2u);

    // The list pane on, saved at once; a row selected; its menu.
    Part<QAbstractButton>("ListPaneToggle")->click();
    Vm().FlushSettings();
    QFile settings(SettingsPath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("\"ListPaneVisible\": true"));
    settings.close();
    test::SettleEvents(50);
    auto* list = Part<QTableView>("ListPane");
    ASSERT_TRUE(list->isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowRect("docs").center());
    ASSERT_NE(Vm().SelectedItem(), nullptr);
    EXPECT_EQ(Vm().SelectedItem()->Name(), "docs");

    const QPoint photos = RowRect("photos").center();
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, photos,
                                  list->viewport()->mapToGlobal(photos));
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, RowRect("photos").center());
    QApplication::sendEvent(list->viewport(), &menuRequest);
    auto* menu = Part<QMenu>("ItemContextMenu");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, Timeout));
    EXPECT_EQ(Vm().SelectedItem()->Name(), "photos");
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (action->isVisible())
            entries.append(action->isSeparator() ? "-" : action->text());
    }
    EXPECT_EQ(entries, QStringList({"Open folder", "Delete", "-", "Properties", "-", "Copy path"}));
    menu->hide();
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, RowRect("photos").center());

    // A real folder from the command line; one of its files deleted for good or to the trash.
    m_dir.WriteFile("folder/keep.bin", std::string(200000, 'k'));
    const auto victim = m_dir.WriteFile("folder/victim.bin", std::string(100000, 'v'));
    Start({m_dir.PathString() + "/folder"});
    ASSERT_TRUE(ScanDone());
    const std::int64_t before = Vm().RootNode()->TotalBytes();
    list = Part<QTableView>("ListPane");
    ASSERT_TRUE(list->isVisible()); // the saved settings
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowRect("victim.bin").center());
    ASSERT_EQ(Vm().SelectedItem()->Name(), "victim.bin");
    QTest::keyClick(&Window(), Qt::Key_Delete);

    ConfirmDeleteDialog* confirm = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            confirm = Window().findChild<ConfirmDeleteDialog*>();
            return confirm && confirm->isVisible();
        },
        Timeout));
    confirm->findChild<QPushButton*>("DeleteButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !std::filesystem::exists(victim); }, Timeout));
    // Where the desktop has gio, the file went to this user's trash.
    if (std::system("which gio >/dev/null 2>&1") == 0) {
        EXPECT_TRUE(
            std::filesystem::exists(m_dir.Path() / "home/.local/share/Trash/files/victim.bin"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 1; }, Timeout));
    EXPECT_LT(Vm().RootNode()->TotalBytes(), before);
    // The command ends once the drive's figures are read again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Vm().DeleteCommand()->IsRunning(); }, Timeout));
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path() / "folder/keep.bin"));

    // A pane toggled off is in the settings file at once.
    Part<QAbstractButton>("TreemapPaneToggle")->click();
    Vm().FlushSettings();
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray saved = settings.readAll();
    EXPECT_TRUE(saved.contains("\"MiddlePaneVisible\": false")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\"ListPaneVisible\": true")) << saved.toStdString();
}

} // namespace
} // namespace harkel::ui
