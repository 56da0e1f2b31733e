/*
 * Checks which folders UserFolders picks from the environment and how it joins a path below one. A
 * single pair of temporary folders serves the first test, whose steps build on each other's
 * variables.
 */
#include "UI/Util/UserFolders.h"

#include "Support/EnvGuard.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

using harkel::test::EnvGuard;

TEST(UserFoldersTest, FollowsXdgVariablesWhenAbsoluteElseHome)
{
    EnvGuard guard({"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"});
    QTemporaryDir home;
    QTemporaryDir xdg;
    // The folder exists for the first two checks and is removed before the last, so the same
    // answer must come with and without it.
    ASSERT_TRUE(QDir(home.path()).mkpath(".config"));
    qputenv("HOME", home.path().toUtf8());

    qputenv("XDG_CONFIG_HOME", xdg.path().toUtf8());
    EXPECT_EQ(UserFolders::ConfigFolder(), xdg.path());

    qputenv("XDG_CONFIG_HOME", "relative/dir"); // not absolute: ignored
    EXPECT_EQ(UserFolders::ConfigFolder(), home.path() + "/.config");

    // Not there yet (a new user): still the folder, never the working directory.
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UserFolders::LocalDataFolder(), home.path() + "/.local/share");
    qunsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(QDir(home.path() + "/.config").removeRecursively());
    EXPECT_EQ(UserFolders::ConfigFolder(), home.path() + "/.config");
}

TEST(UserFoldersTest, PathBelowAnEmptyFolderStaysRelative)
{
    EXPECT_EQ(UserFolders::PathBelow(QString(), "Harkel/crash.log"), "Harkel/crash.log");
    // The folder's own trailing slash is not doubled.
    EXPECT_EQ(UserFolders::PathBelow("/data/", "Harkel/crash.log"), "/data/Harkel/crash.log");
}

} // namespace
} // namespace harkel::ui
