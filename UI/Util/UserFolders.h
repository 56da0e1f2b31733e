#pragma once

#include <QString>

namespace harkel::ui {

// The per-user folders of the platform. On Linux the configuration folder is $XDG_CONFIG_HOME
// when it is an absolute path, else ~/.config; the local data folder $XDG_DATA_HOME when
// absolute, else ~/.local/share. A folder that does not exist yet is still this user's: whoever
// writes below it creates it. Only without any home folder is the result the empty text, and
// paths built below it relative to the working directory.
class UserFolders
{
public:
    static QString ConfigFolder();
    static QString LocalDataFolder();

    // The relative path below the folder; the relative path itself when the folder is empty, so
    // that it resolves against the working directory.
    static QString PathBelow(const QString& folder, const QString& relative);
};

} // namespace harkel::ui
