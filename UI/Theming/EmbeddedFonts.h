#pragma once

#include <QString>

namespace harkel::ui {

// The fonts built into the program: Inter (regular, medium, semibold, bold), which the themes
// name as "fonts:Inter#Inter".
//
// Each face added costs the font database a reload, so start-up adds the regular face, the only
// one the main window shows at first, before the window and the others after its first frame.
// UI thread only, after the QGuiApplication exists.
class EmbeddedFonts
{
public:
    // Adds the regular face to the application's font database, once per process. False when it
    // could not be added.
    static bool RegisterRegular();

    // Adds every face not added yet, once per process. False when one of them could not be
    // added.
    static bool Register();

    // The family name the themes' "Inter" resolves to.
    static QString InterFamily() { return QStringLiteral("Inter"); }
};

} // namespace harkel::ui
