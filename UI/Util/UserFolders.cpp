/*
 * Finds the per-user folders from the environment, with the home folder as the fallback: HOME
 * first, then the account's own entry. Nothing is cached, so each call reads the environment
 * again.
 */
#include "UI/Util/UserFolders.h"

#include "Core/Platform/CurrentUser.h"

#include <QDir>

namespace harkel::ui {
namespace {

QString HomeFolder()
{
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return QFile::decodeName(home);
    return QFile::decodeName(QByteArray::fromStdString(core::CurrentUser::AccountHomeFolder()));
}

QString Lookup(const char* variable, const QString& fallbackBelowHome)
{
    QString folder = QFile::decodeName(qgetenv(variable));
    // An unset, empty or relative value fails this test alike: with HOME=/home/u,
    // XDG_CONFIG_HOME=conf gives /home/u/.config.
    if (!QDir::isAbsolutePath(folder)) {
        const QString home = HomeFolder();
        folder = home.isEmpty() ? QString() : QDir(home).filePath(fallbackBelowHome);
    }
    return folder;
}

} // namespace

QString UserFolders::ConfigFolder()
{
    return Lookup("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString UserFolders::LocalDataFolder()
{
    return Lookup("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString UserFolders::PathBelow(const QString& folder, const QString& relative)
{
    return folder.isEmpty() ? relative : QDir(folder).filePath(relative);
}

} // namespace harkel::ui
