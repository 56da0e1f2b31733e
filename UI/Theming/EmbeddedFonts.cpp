#include "UI/Theming/EmbeddedFonts.h"

#include <QDir>
#include <QFontDatabase>

namespace harkel::ui {

bool EmbeddedFonts::Register()
{
    static const bool registered = [] {
        const QDir folder(QStringLiteral(":/Harkel/Fonts"));
        const QStringList files = folder.entryList({QStringLiteral("*.otf")}, QDir::Files);
        bool all = !files.isEmpty();
        for (const QString& file : files)
            all = QFontDatabase::addApplicationFont(folder.filePath(file)) >= 0 && all;
        return all;
    }();
    return registered;
}

} // namespace harkel::ui
