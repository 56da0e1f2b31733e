#pragma once

#include <QString>

namespace harkel::ui {

// The per-user folders of the platform. On Linux the configuration folder is $XDG_CONFIG_HOME
// when it is an absolute path, else ~/.config; the local data folder $XDG_DATA_HOME when
// absolute, else ~/.local/share. A folder that does not exist yields the empty text, so paths
// built below it become relative to the working directory.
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
