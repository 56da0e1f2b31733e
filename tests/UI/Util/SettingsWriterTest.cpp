#include "UI/Util/SettingsWriter.h"

#include "Support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

QString PathIn(const test::TempDir& dir, const char* relative)
{
    return QString::fromStdString((dir.Path() / relative).string());
}

// A burst of changes (a splitter drag) ends with the newest record in each file, written the
// same way as a direct save.
TEST(SettingsWriterTest, TheNewestRecordOfEachPathIsWritten)
{
    test::TempDir dir;
    const QString first = PathIn(dir, "one/settings.json");
    const QString second = PathIn(dir, "two/settings.json");
    SettingsWriter writer;
    EXPECT_TRUE(writer.IsIdle());
    for (int width = 241; width <= 400; ++width) {
        writer.Save(UserConfig{}.WithTreePaneWidth(width), first);
        writer.Save(UserConfig{}.WithListPaneWidth(width), second);
    }
    writer.Flush();
    EXPECT_TRUE(writer.IsIdle());
    EXPECT_EQ(UserConfig::Load(first), UserConfig{}.WithTreePaneWidth(400));
    EXPECT_EQ(UserConfig::Load(second), UserConfig{}.WithListPaneWidth(400));

    const QString direct = PathIn(dir, "direct.json");
    UserConfig::Save(UserConfig{}.WithTreePaneWidth(400), direct);
    QFile written(first);
    QFile expected(direct);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected.readAll());
    EXPECT_EQ(QDir(PathIn(dir, "one")).entryList(QDir::Files),
              QStringList{QStringLiteral("settings.json")});
}

// The end of the program: a save still pending is written before the writer goes.
TEST(SettingsWriterTest, DestroyingTheWriterFinishesAPendingSave)
{
    test::TempDir dir;
    const QString path = PathIn(dir, "settings.json");
    {
        SettingsWriter writer;
        writer.Save(UserConfig{}.WithThemeName(QStringLiteral("Light")), path);
    }
    EXPECT_EQ(UserConfig::Load(path).ThemeName, QStringLiteral("Light"));
}

} // namespace
} // namespace harkel::ui
