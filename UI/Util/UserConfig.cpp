/*
 * Keeps the settings record and its file in step. Load takes the bytes through ReadAccepted, which
 * parses them with UserConfigJsonContext, and passes the result through Sanitized, so callers get
 * usable widths and counts. Save calls the same ReadAccepted on the file already in place, to
 * decide whether that file must be set aside before the new text replaces it. Parse errors arrive
 * as exceptions and end in ReadAccepted, while Save has a catch of its own. Equality and hashing
 * treat NaN widths alike and must cover the same members.
 */
#include "UI/Util/UserConfig.h"

#include "Core/Platform/AtomicFileWriter.h"
#include "UI/Util/RegularFile.h"
#include "UI/Util/UserConfigJsonContext.h"
#include "UI/Util/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QLocale>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>

namespace harkel::ui {
namespace {

// With plain == a NaN width would differ from itself, and a record holding one would never equal
// its own copy.
bool SameWidth(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Every NaN hashes alike, as they compare equal; qHash(double) already folds -0 into 0.
size_t HashWidth(double width, size_t seed)
{
    return ::qHash(std::isnan(width) ? std::numeric_limits<double>::quiet_NaN() : width, seed);
}

// An absent text hashes the number -1 instead of a string. Absent and empty texts compare unequal,
// so they should not share a hash by design, though a chance collision would do no harm.
size_t HashText(const std::optional<QString>& text, size_t seed)
{
    return text ? ::qHash(*text, seed) : ::qHash(-1, seed);
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The default locale supplies the decimal sign, so 312.5 reads 312,5 under a German one, and 1200
// stays free of a group separator. This text is for ToString only; the file's numbers must not
// depend on the locale and are written elsewhere.
QString WidthText(double width)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(width, 'g', QLocale::FloatingPointShortest);
}

} // namespace

bool UserConfig::operator==(const UserConfig& other) const
{
    return TreePaneVisible == other.TreePaneVisible &&
           MiddlePaneVisible == other.MiddlePaneVisible &&
           ListPaneVisible == other.ListPaneVisible &&
           SameWidth(TreePaneWidth, other.TreePaneWidth) &&
           SameWidth(ListPaneWidth, other.ListPaneWidth) && ThemeName == other.ThemeName &&
           ListSortColumn == other.ListSortColumn &&
           ListSortDescending == other.ListSortDescending &&
           WorkerCountOverride == other.WorkerCountOverride &&
           FollowSymlinks == other.FollowSymlinks &&
           CrossFilesystemBoundaries == other.CrossFilesystemBoundaries &&
           DensityPreset == other.DensityPreset && FreeSpaceVisible == other.FreeSpaceVisible;
}

size_t qHash(const UserConfig& config, size_t seed) noexcept
{
    // An absent count goes in as 0, and the has_value flag beside it tells it from a stored 0. The
    // widths stay out of this call because they need HashWidth's treatment of NaN. Each result
    // seeds the next step, so swapping the two widths changes the hash.
    seed =
        qHashMulti(seed, config.TreePaneVisible, config.MiddlePaneVisible, config.ListPaneVisible,
                   config.ListSortDescending, config.WorkerCountOverride.value_or(0),
                   config.WorkerCountOverride.has_value(), config.FollowSymlinks,
                   config.CrossFilesystemBoundaries, config.FreeSpaceVisible);
    seed = HashWidth(config.TreePaneWidth, seed);
    seed = HashWidth(config.ListPaneWidth, seed);
    seed = HashText(config.ThemeName, seed);
    seed = HashText(config.ListSortColumn, seed);
    return HashText(config.DensityPreset, seed);
}

// An absent text or count prints as nothing, so "ThemeName = ," can mean either absent or empty.
QString UserConfig::ToString() const
{
    return QStringLiteral("UserConfig { TreePaneVisible = ") + BoolText(TreePaneVisible) +
           QStringLiteral(", MiddlePaneVisible = ") + BoolText(MiddlePaneVisible) +
           QStringLiteral(", ListPaneVisible = ") + BoolText(ListPaneVisible) +
           QStringLiteral(", TreePaneWidth = ") + WidthText(TreePaneWidth) +
           QStringLiteral(", ListPaneWidth = ") + WidthText(ListPaneWidth) +
           QStringLiteral(", ThemeName = ") + ThemeName.value_or(QString()) +
           QStringLiteral(", ListSortColumn = ") + ListSortColumn.value_or(QString()) +
           QStringLiteral(", ListSortDescending = ") + BoolText(ListSortDescending) +
           QStringLiteral(", WorkerCountOverride = ") +
           (WorkerCountOverride ? QString::number(*WorkerCountOverride) : QString()) +
           QStringLiteral(", FollowSymlinks = ") + BoolText(FollowSymlinks) +
           QStringLiteral(", CrossFilesystemBoundaries = ") + BoolText(CrossFilesystemBoundaries) +
           QStringLiteral(", DensityPreset = ") + DensityPreset.value_or(QString()) +
           QStringLiteral(", FreeSpaceVisible = ") + BoolText(FreeSpaceVisible) +
           QStringLiteral(" }");
}

const UserConfig& UserConfig::Default()
{
    static const UserConfig defaults;
    return defaults;
}

const QString& UserConfig::DefaultConfigPath()
{
    // Only the text is kept: later changes to the environment are not seen, and a relative result
    // names a file under whatever the working directory is when it is used.
    static const QString path =
        UserFolders::PathBelow(UserFolders::ConfigFolder(), QStringLiteral("Harkel/settings.json"));
    return path;
}

UserConfig UserConfig::Load(const QString& path)
{
    std::optional<UserConfig> stored;
    if (!ReadAccepted(QFile::encodeName(path), stored))
        return Default();
    // ReadAccepted can succeed and still leave stored empty, for a file holding the literal null.
    // Load gives the defaults for that as for a rejected file, but Save tells them apart: the null
    // file is overwritten without being kept.
    return stored ? stored->Sanitized() : Default();
}

bool UserConfig::ReadAccepted(const QByteArray& nativePath, std::optional<UserConfig>& stored)
{
    try {
        // A FIFO, a device or a huge file here is unreadable, like any other unreadable file.
        QByteArray bytes;
        QString error;
        if (!RegularFile::Read(nativePath, MaxFileBytes, bytes, error))
            return false;
        // Malformed text or a wrongly typed value throws here, and the catch below turns that into
        // a rejection.
        stored = UserConfigJsonContext::Deserialize(bytes);
        return true;
    } catch (...) {
        return false;
    }
}

void UserConfig::Save(const UserConfig& config, const QString& path)
{
    try {
        const QString folder = QFileInfo(path).absolutePath();
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(folder))
            return;
        const QByteArray native = QFile::encodeName(path);
        // A file that a load gives the defaults for must not be lost to the first change: it is
        // kept as path + ".rejected". A folder in its place is left alone (the save then fails).
        std::error_code error;
        const std::filesystem::path file(native.toStdString());
        // symlink_status looks at a link itself and not at its target, so a link whose target is
        // gone still counts as something in place. An error other than a missing file leaves
        // unknown what is there, and the save stops before it could overwrite it.
        const std::filesystem::file_status there = std::filesystem::symlink_status(file, error);
        if (error && error != std::errc::no_such_file_or_directory)
            return;
        std::optional<UserConfig> stored;
        // The order of the tests matters: the file is read only when something exists and it is
        // not a folder.
        if (std::filesystem::exists(there) && !std::filesystem::is_directory(there) &&
            !ReadAccepted(native, stored)) {
            std::filesystem::rename(file, (native + ".rejected").toStdString(), error);
            // Gone meanwhile (another program moved it aside): nothing is lost.
            if (error && error != std::errc::no_such_file_or_directory)
                return;
        }
        const QByteArray text = UserConfigJsonContext::Serialize(config);
        // Through a temporary file of this save's own: after a power loss the file holds the old
        // settings or the new, never an empty or partial file.
        core::AtomicFileWriter::Write(
            native.toStdString(),
            std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    } catch (...) {
        // A failed save is ignored: the settings in memory stay as they are.
    }
}

UserConfig UserConfig::Sanitized() const
{
    UserConfig copy = *this;
    copy.TreePaneWidth = SanitizeWidth(TreePaneWidth, Default().TreePaneWidth);
    copy.ListPaneWidth = SanitizeWidth(ListPaneWidth, Default().ListPaneWidth);
    // A count of 0 or -3 becomes absent, 8 stays, and an absent one is left as it is.
    if (WorkerCountOverride && *WorkerCountOverride <= 0)
        copy.WorkerCountOverride = std::nullopt;
    return copy;
}

// NaN, infinities, 0 and negative numbers give the fallback: a stored TreePaneWidth of -5 becomes
// 240. An infinity can come from a number in the file that is too large for a double.
double UserConfig::SanitizeWidth(double width, double fallback)
{
    return std::isfinite(width) && width > 0 ? width : fallback;
}

} // namespace harkel::ui
