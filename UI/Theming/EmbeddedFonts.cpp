/*
 * Adds the font files of the resource folder to Qt's font database; function-local statics keep
 * the first outcome, failure included, for later calls.
 */
#include "UI/Theming/EmbeddedFonts.h"

#include <QDir>
#include <QFontDatabase>

namespace harkel::ui {
namespace {

const QString Folder = QStringLiteral(":/Harkel/Fonts");
const QString RegularFace = QStringLiteral("Inter-Regular.otf");

bool Add(const QString& file)
{
    return QFontDatabase::addApplicationFont(QDir(Folder).filePath(file)) >= 0;
}

} // namespace

bool EmbeddedFonts::RegisterRegular()
{
    static const bool registered = Add(RegularFace);
    return registered;
}

bool EmbeddedFonts::Register()
{
    static const bool registered = [] {
        const QStringList files = QDir(Folder).entryList({QStringLiteral("*.otf")}, QDir::Files);
        // Going through RegisterRegular avoids adding that face twice.
        bool all = RegisterRegular() && files.contains(RegularFace);
        for (const QString& file : files) {
            // Add stands before "all", so one failed face does not stop the rest from being added.
            if (file != RegularFace)
                all = Add(file) && all;
        }
        return all;
    }();
    return registered;
}

} // namespace harkel::ui
