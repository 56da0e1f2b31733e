#pragma once

#include <QString>

namespace harkel::ui {

// The fonts built into the program: Inter (regular, medium, semibold, bold), which the themes
// name as "fonts:Inter#Inter".
class EmbeddedFonts
{
public:
    // Adds the embedded fonts to the application's font database; once per process, after the
    // QGuiApplication exists. False when one of them could not be added.
    static bool Register();

    // The family name the themes' "Inter" resolves to.
    static QString InterFamily() { return QStringLiteral("Inter"); }
};

} // namespace harkel::ui
