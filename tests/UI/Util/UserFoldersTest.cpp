#include "UI/Util/UserFolders.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

// Sets environment variables for one test and restores them afterwards.
class EnvGuard
{
public:
    explicit EnvGuard(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    ~EnvGuard()
    {
        for (const auto& s : m_saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved
    {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

TEST(UserFoldersTest, FollowsXdgVariablesWhenAbsoluteElseHome)
{
    EnvGuard guard({"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"});
    QTemporaryDir home;
    QTemporaryDir xdg;
    ASSERT_TRUE(QDir(home.path()).mkpath(".config"));
    qputenv("HOME", home.path().toUtf8());

    qputenv("XDG_CONFIG_HOME", xdg.path().toUtf8());
    EXPECT_EQ(UserFolders::ConfigFolder(), xdg.path());

    qputenv("XDG_CONFIG_HOME", "relative/dir"); // not absolute: ignored
    EXPECT_EQ(UserFolders::ConfigFolder(), home.path() + "/.config");

    qunsetenv("XDG_DATA_HOME"); // ~/.local/share does not exist: empty
    EXPECT_EQ(UserFolders::LocalDataFolder(), QString());
    ASSERT_TRUE(QDir(home.path()).mkpath(".local/share"));
    EXPECT_EQ(UserFolders::LocalDataFolder(), home.path() + "/.local/share");
}

} // namespace
} // namespace harkel::ui
