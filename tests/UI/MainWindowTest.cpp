#include "UI/MainWindow.h"

#include "Core/Model/DirectoryNode.h"
#include "Support/Qt/FakeClipboard.h"
#include "Support/Qt/FakeDialogService.h"
#include "Support/Qt/FakePlatformShell.h"
#include "Support/Qt/QtPrinting.h"
#include "Support/TempDir.h"
#include "UI/BreadcrumbBar.h"
#include "UI/Util/UserConfig.h"
#include "UI/ViewModels/ListRowViewModel.h"
#include "UI/ViewModels/ListRowsModel.h"
#include "UI/ViewModels/MainWindowViewModel.h"
#include "UI/ViewModels/ScanProgressViewModel.h"
#include "UI/ViewModels/TreemapViewModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <unistd.h>

namespace harkel::ui {
namespace {

using test::FakeDialogService;
using test::FakePlatformShell;

// A window over a temporary settings file, fake dialogs, shell and clipboard, and a small
// folder to scan:
//     data/big (300 bytes of content), data/a/one, data/a/deep/two, data/b/three
class MainWindowTest : public testing::Test
{
protected:
    MainWindowTest()
    {
        m_dir.WriteFile("data/big", std::string(300000, 'x'));
        m_dir.WriteFile("data/a/one", std::string(100000, 'x'));
        m_dir.WriteFile("data/a/deep/two", std::string(50000, 'x'));
        m_dir.WriteFile("data/b/three", std::string(20000, 'x'));
    }

    std::string Data() const { return m_dir.PathString() + "/data"; }
    QString ConfigPath() const
    {
        return QString::fromStdString(m_dir.PathString() + "/config/settings.json");
    }
    void WriteConfig(const UserConfig& config) const { UserConfig::Save(config, ConfigPath()); }

    MainWindow& Open(std::vector<std::string> arguments = {})
    {
        MainWindow::Environment environment;
        environment.Arguments = std::move(arguments);
        environment.ConfigPath = ConfigPath();
        environment.Shell = m_shell;
        environment.Dialogs = m_dialogs;
        environment.Clipboard = m_clipboard;
        m_window = std::make_unique<MainWindow>(std::move(environment));
        m_window->show();
        return *m_window;
    }

    MainWindowViewModel& Vm() const { return *m_window->ViewModel(); }
    QString Status() const { return Part<QLabel>("StatusTextBlock")->text(); }
    bool WaitForStatus(const QString& prefix) const
    {
        return QTest::qWaitFor([&] { return Status().startsWith(prefix); }, 20000);
    }
    bool ScanDone() const { return WaitForStatus(QStringLiteral("Done")); }

    template <typename T> T* Part(const char* name) const
    {
        return m_window->findChild<T*>(QLatin1String(name));
    }
    QAbstractButton* Button(const char* name) const { return Part<QAbstractButton>(name); }

    test::TempDir m_dir;
    std::shared_ptr<FakePlatformShell> m_shell = std::make_shared<FakePlatformShell>();
    std::shared_ptr<FakeDialogService> m_dialogs = std::make_shared<FakeDialogService>();
    std::shared_ptr<test::FakeClipboard> m_clipboard = std::make_shared<test::FakeClipboard>();
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowTest, WithoutArgumentsStaysIdleWithTheDefaultPanes)
{
    Open();
    QTest::qWait(50);
    EXPECT_EQ(Status(), "Idle");
    EXPECT_EQ(Vm().CurrentSession(), nullptr);
    for (const char* name : {"StopButton", "RescanButton", "UpButton"})
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    EXPECT_TRUE(Button("OpenButton")->isEnabled());
    EXPECT_FALSE(Part<BreadcrumbBar>("Breadcrumb")->isVisible());
    // The default settings show the treemap alone, the toggles checked to match.
    EXPECT_FALSE(Part<QWidget>("TreePaneBorder")->isVisible());
    EXPECT_TRUE(Part<QWidget>("TreemapPaneBorder")->isVisible());
    EXPECT_FALSE(Part<QWidget>("ListPaneBorder")->isVisible());
    EXPECT_FALSE(Button("TreePaneToggle")->isChecked());
    EXPECT_TRUE(Button("TreemapPaneToggle")->isChecked());
    EXPECT_FALSE(Button("ListPaneToggle")->isChecked());
    EXPECT_TRUE(Button("FreeSpaceToggle")->isChecked());
}

TEST_F(MainWindowTest, ScansTheFolderArgumentIntoTheThreePanes)
{
    WriteConfig(UserConfig{}.WithTreePaneVisible(true).WithListPaneVisible(true));
    const QString cwd = QDir::currentPath();
    ASSERT_EQ(::chdir(m_dir.PathString().c_str()), 0);
    Open({"-x", "no-such-folder", "data/big", "data/../data/"});
    ::chdir(cwd.toLocal8Bit().constData());

    ASSERT_TRUE(ScanDone()) << Status().toStdString();
    EXPECT_EQ(Vm().ScanRoot(), Data());
    EXPECT_EQ(Part<QTreeView>("TreePane")->model()->rowCount(), 1);
    EXPECT_EQ(Part<QTreeView>("TreePane")->currentIndex().data().toString(),
              QString::fromStdString(Data()));
    EXPECT_EQ(Part<QTableView>("ListPane")->model()->rowCount(), 3);
    const auto* breadcrumb = Part<BreadcrumbBar>("Breadcrumb");
    EXPECT_TRUE(breadcrumb->isVisible());
    ASSERT_EQ(breadcrumb->Segments().size(), 1u);
    EXPECT_GT(breadcrumb->height(), 20);
    EXPECT_TRUE(Button("RescanButton")->isEnabled());
    EXPECT_FALSE(Button("StopButton")->isEnabled());
}

TEST_F(MainWindowTest, FindPartNamesTheMissingPart)
{
    QWidget window;
    QWidget wrongType(&window);
    wrongType.setObjectName("TreePane");
    try {
        MainWindow::FindPart<QTreeView>(&window, "TreeView", "TreePane");
        FAIL();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "TreeView 'TreePane' not found in window");
    }
}

} // namespace
} // namespace harkel::ui
