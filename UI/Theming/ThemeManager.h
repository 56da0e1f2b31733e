#pragma once

#include "UI/Theming/DensityPreset.h"
#include "UI/Theming/ResourceDictionary.h"
#include "UI/Theming/ThemeInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace harkel::ui {

class ApplicationResources;

// Owns the look of the running program: lists the bundled and the user's themes, applies one
// by name into the application's resources at the current density, and imports theme files
// into the user's themes folder.
//
// Applying reads and parses the theme afresh every time (so density scaling never
// accumulates), scales the density keys, swaps the new dictionary into the slot of the
// previously applied one (the compiled dark dictionary stays under it) and sets the light or
// dark variant. A failure changes nothing. Listing reads the folder and every theme's text
// again on each call; there is no cache.
//
// The Try… operations never throw for the failures they report; their error texts are complete
// messages for the user.
//
// UI thread only. Does not own the resources, which must outlive it.
class ThemeManager
{
public:
    ThemeManager(ApplicationResources& resources, QString userThemesDirectory);

    // <configuration folder>/harkel/themes ("harkel" in lower case); relative to the working
    // directory when the platform has no configuration folder.
    static QString DefaultUserThemesDirectory();

    const QString& UserThemesDirectory() const { return m_userThemesDirectory; }
    const QString& CurrentThemeName() const { return m_currentThemeName; }
    DensityPreset Density() const { return m_density; }
    void SetDensity(DensityPreset density) { m_density = density; }

    // The bundled themes in resource-name order, then the user's "*.axaml" files in path
    // order; a user theme named like an earlier one (in any case) takes that one's place.
    QList<ThemeInfo> EnumerateThemes() const;

    // Applies the theme of that name (any case). On failure error holds the message.
    bool TryApplyTheme(const QString& name, QString& error);

    // Validates the file and copies it into the user themes folder as <base name>.axaml,
    // replacing a theme of that name; it is not applied. On success name holds the theme's
    // name, on failure error holds the message.
    bool TryImportTheme(const QString& sourcePath, QString& name, QString& error);
    // The same into the given themes folder, touching nothing of a manager: any thread. An
    // import run on the pool calls this with its own copy of the folder, so that it can outlive
    // the manager (the window closed while it runs).
    static bool TryImportThemeInto(const QString& userThemesDirectory, const QString& sourcePath,
                                   QString& name, QString& error);

    // The building blocks, public for their own sake and for tests.

    // The embedded theme resources: names that end in ".axaml" (any case) and contain
    // ".Styles.", ordered ignoring case. A name is read with ReadThemeText.
    static QStringList BundledThemeResourceNames();
    // The theme with its "DisplayName" entry, if it has a non-blank one; unchanged on any failure.
    static ThemeInfo WithDisplayName(const ThemeInfo& theme);
    // The theme's text; throws ThemeException when it cannot be read.
    static QString ReadThemeText(const ThemeInfo& theme);
    // Scales the density keys of the dictionary and copies the row height to the tree rows'.
    static void ApplyDensityScale(ResourceDictionary& dictionary, DensityPreset density);

private:
    // The same list without the display names, which only reading each theme gives.
    QList<ThemeInfo> ThemeFiles() const;
    void Swap(std::shared_ptr<const ResourceDictionary> dictionary);
    void ApplyVariant(const ResourceDictionary& dictionary);

    ApplicationResources& m_resources;
    QString m_userThemesDirectory;
    std::shared_ptr<const ResourceDictionary> m_current; // the applied theme's, once applied
    QString m_currentThemeName = QStringLiteral("Dark");
    DensityPreset m_density = DensityPreset::Comfortable;
};

} // namespace harkel::ui
