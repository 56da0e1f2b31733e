/*
 * Finds themes, puts one into effect and imports new ones. ThemeFiles merges the bundled themes
 * with the user's files into ThemeInfo records; ReadThemeText turns a record into text, which is
 * parsed, scaled for density and swapped into the application's resources. m_current remembers the
 * dictionary this manager merged last, so the next theme can take its place. Faults in theme text
 * travel as ThemeException and are caught here, becoming an error message or, when listing, a
 * plain name.
 */
#include "UI/Theming/ThemeManager.h"

#include "Core/Platform/DirectoryEntries.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Theming/ThemeDictionaryParser.h"
#include "UI/Theming/ThemeException.h"
#include "UI/Theming/ThemeXmlReader.h"
#include "UI/Util/NativePath.h"
#include "UI/Util/RegularFile.h"
#include "UI/Util/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace harkel::ui {
namespace {

const QString BundledThemesFolder = QStringLiteral(":/Harkel/Styles");
const QString ThemeExtension = QStringLiteral(".axaml");

// The entries that follow the density preset. Each may be a thickness or a number; one that is
// absent or of another kind is left alone.
constexpr const char* DensityKeys[] = {"DensityPadding", "DensityPaddingButton",
                                       "DensityPaddingButtonSmall", "DensityPaddingDialogButton",
                                       "DensityRowMinHeight"};

bool LessIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// A theme from outside (the user's folder, an import) is read only when it is a regular file of
// at most this size: a FIFO must not hang the program, nor a huge file exhaust it.
constexpr qint64 MaxThemeFileBytes = 4 * 1024 * 1024;

// The user's theme files: regular files (or links to them) directly in the folder whose name is
// a non-empty name followed by ".axaml" (case-sensitive), in path order ignoring case. Listed on
// the names' bytes, not with QDir, which leaves out names that are not valid UTF-8.
QList<ThemeInfo> UserThemeFiles(const QString& folder)
{
    QList<ThemeInfo> themes;
    const QByteArray extension = ThemeExtension.toLatin1();
    for (const std::string& name :
         core::DirectoryEntries::RegularFileNames(QFile::encodeName(folder).toStdString())) {
        const QByteArray fileName = QByteArray::fromStdString(name);
        if (fileName.size() <= extension.size() || !fileName.endsWith(extension))
            continue;
        // Listed under its name with any bytes that are not UTF-8 replaced; the path keeps them.
        const QByteArray baseName = fileName.chopped(extension.size());
        themes.append(ThemeInfo{QString::fromUtf8(baseName), false, std::nullopt,
                                QDir(folder).filePath(NativePath::Decode(fileName)), std::nullopt});
    }
    std::sort(themes.begin(), themes.end(), [](const ThemeInfo& a, const ThemeInfo& b) {
        return LessIgnoringCase(*a.FilePath, *b.FilePath);
    });
    return themes;
}

// UTF-8 unless a byte-order mark says otherwise; the mark itself is dropped.
QString DecodeText(const QByteArray& bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    return decoder.decode(bytes);
}

ThemeInfo BundledTheme(const QString& resourceName)
{
    // "Harkel.Styles.Dark.axaml" loses its extension and then everything up to the last dot,
    // leaving "Dark". The extension is cut by length alone, so the caller must pass a name that
    // ends with it in some casing; BundledThemeResourceNames ensures that.
    QString name = resourceName.chopped(ThemeExtension.size());
    name = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    return ThemeInfo{name, true, resourceName, std::nullopt, std::nullopt};
}

// Index of the first theme with this name, ignoring case, or -1. Both merging and applying use it,
// so "dark" and "Dark" are one theme throughout.
qsizetype IndexOfName(const QList<ThemeInfo>& themes, const QString& name)
{
    for (qsizetype i = 0; i < themes.size(); ++i) {
        if (themes[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// Keeps a reference to the resources, which must therefore outlive the manager.
ThemeManager::ThemeManager(ApplicationResources& resources, QString userThemesDirectory)
    : m_resources(resources), m_userThemesDirectory(std::move(userThemesDirectory))
{}

QString ThemeManager::DefaultUserThemesDirectory()
{
    const QString config = UserFolders::ConfigFolder();
    const QString below = QStringLiteral("harkel/themes");
    // Without a config folder the result is a relative path.
    return config.isEmpty() ? below : QDir(config).filePath(below);
}

QStringList ThemeManager::BundledThemeResourceNames()
{
    QStringList names;
    for (const QString& name : QDir(BundledThemesFolder).entryList(QDir::Files)) {
        // The extension may be in any case here, whereas user files need it in lower case.
        if (name.endsWith(ThemeExtension, Qt::CaseInsensitive) && name.contains(u".Styles."))
            names.append(name);
    }
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

QList<ThemeInfo> ThemeManager::EnumerateThemes() const
{
    // Opens and reads each listed theme for its display name, which makes this much costlier than
    // ThemeFiles.
    QList<ThemeInfo> themes = ThemeFiles();
    for (ThemeInfo& theme : themes)
        theme = WithDisplayName(theme);
    return themes;
}

// Merges by name without reading any theme. Bundled themes come first; a user file of the same
// name takes over the bundled one's position, so a user's "dark.axaml" stands where "Dark" stood,
// and other user files follow at the end. An empty user folder setting leaves just the bundled
// themes.
QList<ThemeInfo> ThemeManager::ThemeFiles() const
{
    QList<ThemeInfo> themes;
    for (const QString& resourceName : BundledThemeResourceNames()) {
        ThemeInfo theme = BundledTheme(resourceName);
        if (IndexOfName(themes, theme.Name) < 0)
            themes.append(std::move(theme));
    }

    if (m_userThemesDirectory.isEmpty())
        return themes;
    for (const ThemeInfo& theme : UserThemeFiles(m_userThemesDirectory)) {
        if (const qsizetype index = IndexOfName(themes, theme.Name); index >= 0)
            themes[index] = theme;
        else
            themes.append(theme);
    }
    return themes;
}

// Reads the entries without parsing their values, so a theme with, say, a malformed colour still
// shows its own name in the list. An unreadable file or broken XML is no error here either: the
// theme is returned unchanged.
ThemeInfo ThemeManager::WithDisplayName(const ThemeInfo& theme)
{
    try {
        const ThemeXmlDocument document = ThemeXmlReader::Read(ReadThemeText(theme));
        for (const ThemeXmlEntry& entry : document.Entries) {
            // An entry without a key compares unequal and is passed over.
            if (entry.LocalName != u"String" || entry.Key != QStringLiteral("DisplayName"))
                continue;
            const QString displayName = entry.Text.trimmed();
            // The first "DisplayName" text decides; when it is blank, the search ends and the
            // plain name stands.
            if (displayName.isEmpty())
                break;
            ThemeInfo named = theme;
            named.ExplicitDisplayName = displayName;
            return named;
        }
    } catch (const ThemeException&) {
        // Listed under its plain name.
    }
    return theme;
}

QString ThemeManager::ReadThemeText(const ThemeInfo& theme)
{
    // The size limit applies to user files only; bundled themes are read whole from the program's
    // resources.
    if (theme.IsBundled) {
        const QString resourceName = theme.BundledResourceName.value_or(QString());
        QFile resource(BundledThemesFolder + QLatin1Char('/') + resourceName);
        if (resourceName.isEmpty() || !resource.open(QIODevice::ReadOnly)) {
            throw ThemeException(QStringLiteral("Embedded theme resource '") + resourceName +
                                 QStringLiteral("' is missing."));
        }
        return DecodeText(resource.readAll());
    }
    QByteArray bytes;
    QString error;
    if (!RegularFile::Read(NativePath::Encode(theme.FilePath.value_or(QString())),
                           MaxThemeFileBytes, bytes, error))
        throw ThemeException(error);
    return DecodeText(bytes);
}

// Scales in place by multiplying, so it must run once on a freshly parsed dictionary: a second
// Compact pass would give 0.36 instead of 0.6. With Compact, a thickness of 10,4,10,4 becomes
// 6,2.4,6,2.4.
void ThemeManager::ApplyDensityScale(ResourceDictionary& dictionary, DensityPreset density)
{
    const double s = Scale(density);
    if (s != 1.0) {
        for (const char* name : DensityKeys) {
            const QString key = QLatin1String(name);
            if (const Thickness* t = dictionary.FindAs<Thickness>(key))
                dictionary.Set(key,
                               Thickness{t->Left * s, t->Top * s, t->Right * s, t->Bottom * s});
            else if (const double* number = dictionary.FindAs<double>(key))
                dictionary.Set(key, *number * s);
        }
    }
    // Runs after the scaling and also at scale 1.0, so tree rows get the final height: 20 with
    // Spacious gives 28 under both keys. A "TreeViewItemMinHeight" from the theme itself is
    // overwritten when the theme has a numeric row height.
    if (const double* rowHeight = dictionary.FindAs<double>(QStringLiteral("DensityRowMinHeight")))
        dictionary.Set(QStringLiteral("TreeViewItemMinHeight"), *rowHeight);
}

// Everything that can fail on a bad theme, finding, reading and parsing, happens before the
// resources are touched, so on false the previous theme stays in effect and error holds the
// reason. On success error is cleared.
bool ThemeManager::TryApplyTheme(const QString& name, QString& error)
{
    // Found by name: the display names, which mean reading every theme, are not needed.
    const QList<ThemeInfo> themes = ThemeFiles();
    const qsizetype index = IndexOfName(themes, name);
    if (index < 0) {
        error = QStringLiteral("Theme '") + ThemeException::Excerpt(name) +
                QStringLiteral("' was not found.");
        return false;
    }
    const ThemeInfo& theme = themes[index];
    ResourceDictionary dictionary;
    try {
        dictionary = ThemeDictionaryParser::Parse(ReadThemeText(theme));
    } catch (const ThemeException& failure) {
        error = QStringLiteral("Couldn't load theme '") + theme.Name + QStringLiteral("': ") +
                failure.Message();
        return false;
    }
    // Scaled before it is shared, since from the next line on the dictionary is const.
    ApplyDensityScale(dictionary, m_density);
    auto applied = std::make_shared<const ResourceDictionary>(std::move(dictionary));

    // One restyle for the dictionary and the variant together.
    const ApplicationResources::ChangeBatch batch(m_resources);
    // The batch lives until the function returns, so it covers both the swap and the variant. The
    // local pointer keeps the dictionary alive for ApplyVariant.
    Swap(applied);
    m_currentThemeName = theme.Name;
    ApplyVariant(*applied);
    error.clear();
    return true;
}

void ThemeManager::Swap(std::shared_ptr<const ResourceDictionary> dictionary)
{
    // Replaces the dictionary merged last time, found by its address. The first theme has nothing
    // to replace and is appended, as is one whose predecessor could not be replaced. m_current is
    // updated last because its old value is needed to find the predecessor.
    if (!m_current || !m_resources.ReplaceMergedDictionary(m_current.get(), dictionary))
        m_resources.AppendMergedDictionary(dictionary);
    m_current = std::move(dictionary);
}

void ThemeManager::ApplyVariant(const ResourceDictionary& dictionary)
{
    // Light must be asked for by name, in any case. A missing entry, one that is not text, or any
    // other word gives Dark.
    const QString* variant = dictionary.FindAs<QString>(QStringLiteral("ThemeVariant"));
    const bool light = variant && variant->compare(u"Light", Qt::CaseInsensitive) == 0;
    m_resources.SetRequestedThemeVariant(light ? ThemeVariant::Light : ThemeVariant::Dark);
}

bool ThemeManager::TryImportTheme(const QString& sourcePath, QString& name, QString& error)
{
    return TryImportThemeInto(m_userThemesDirectory, sourcePath, name, error);
}

// Reads, validates and names the theme before it creates the folder or writes, so a rejected
// source leaves the disk unchanged. The name is set only on success; importing does not apply the
// theme, for which the caller can pass that name to TryApplyTheme.
bool ThemeManager::TryImportThemeInto(const QString& userThemesDirectory, const QString& sourcePath,
                                      QString& name, QString& error)
{
    QByteArray bytes;
    QString failure;
    if (!RegularFile::Read(NativePath::Encode(sourcePath), MaxThemeFileBytes, bytes, failure)) {
        error = QStringLiteral("Couldn't read '") + sourcePath + QStringLiteral("': ") + failure;
        return false;
    }
    try {
        // The parsed result is dropped; the call serves as a check, with the same parser that
        // applying a theme uses.
        ThemeDictionaryParser::Parse(DecodeText(bytes));
    } catch (const ThemeException& invalid) {
        error = QStringLiteral("Not a valid Harkel theme: ") + invalid.Message();
        return false;
    }

    // ".axaml" alone would be listed under no name at all.
    const QString themeName = QFileInfo(sourcePath).completeBaseName();
    // Only the last extension is dropped: "my.dark.xml" gives the name "my.dark" and is stored as
    // "my.dark.axaml", whatever extension the source had.
    if (themeName.isEmpty()) {
        error = QStringLiteral("Couldn't import '") + sourcePath +
                QStringLiteral("': a theme's name is its file name before the extension, and "
                               "this one has none.");
        return false;
    }
    // Returns false so that a failing step can set the message and leave in one statement.
    const auto copyFailed = [&](const QString& reason) {
        error = QStringLiteral("Couldn't copy the theme into '") + userThemesDirectory +
                QStringLiteral("': ") + reason;
        return false;
    };
    std::error_code created;
    std::filesystem::create_directories(QFile::encodeName(userThemesDirectory).toStdString(),
                                        created);
    // A folder that already exists is not an error. The error_code form reports file system
    // failures here instead of throwing.
    if (created)
        return copyFailed(QString::fromStdString(created.message()));
    // The bytes already read are written, so importing a file onto itself keeps it whole, and
    // the old theme of that name is replaced only once the new one is complete.
    QSaveFile target(QDir(userThemesDirectory).filePath(themeName + ThemeExtension));
    // The order matters: commit is reached only after a full write, and it is what puts the file
    // under its final name. If an earlier step fails, QSaveFile discards its temporary file and an
    // existing theme of that name stays as it was.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() ||
        !target.commit())
        return copyFailed(target.errorString());
    name = themeName;
    error.clear();
    return true;
}

} // namespace harkel::ui
