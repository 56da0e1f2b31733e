#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <optional>
#include <utility>

namespace harkel::ui {

// The per-user settings, stored as "settings.json". An immutable value: a change is a copy made
// with one of the With… helpers (or a designated initialiser). Built with no arguments it holds
// the defaults.
//
// Load and Save touch the disk and are meant for the UI thread; everything else is a plain value.
struct UserConfig
{
    bool TreePaneVisible = false;
    bool MiddlePaneVisible = true;
    bool ListPaneVisible = false;
    double TreePaneWidth = 240; // device-independent pixels
    double ListPaneWidth = 320;
    std::optional<QString> ThemeName = QStringLiteral("Dark");
    std::optional<QString> ListSortColumn = std::nullopt; // the sort column's property path
    bool ListSortDescending = true;
    std::optional<int> WorkerCountOverride = std::nullopt; // absent: one worker per processor
    bool FollowSymlinks = false;
    bool CrossFilesystemBoundaries = true;
    std::optional<QString> DensityPreset = QStringLiteral("Comfortable");
    bool FreeSpaceVisible = true;

    // Every member equal; widths by value with NaN equal to NaN, texts case-sensitively.
    bool operator==(const UserConfig& other) const;

    // For diagnostics: "UserConfig { TreePaneVisible = False, …, FreeSpaceVisible = True }".
    QString ToString() const;

    // The record of defaults, made once.
    static const UserConfig& Default();

    // "settings.json" in the folder "Harkel" of the per-user configuration folder, or
    // "Harkel/settings.json" under the working directory when that folder does not exist.
    // Computed once, at the first call.
    static const QString& DefaultConfigPath();

    // A settings file larger than this is not read.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    // The record stored at the path, with out-of-range widths and worker counts replaced. Never
    // fails: a missing, unreadable or rejected file gives Default(), and so does anything but a
    // regular file of at most MaxFileBytes (a FIFO never blocks the read).
    static UserConfig Load(const QString& path);

    // Writes the record to a temporary file of its own beside the path, flushes it to disk and
    // moves it over the path, so that a crash leaves either the old file or the new one, and two
    // programs saving at once each write their whole text (AtomicFileWriter). Creates missing
    // folders. A file at the path that Load would reject (a hand edit with a slip) is first moved
    // to path + ".rejected", replacing an older one, so that the user can mend it; when it
    // cannot be moved nothing is saved. Never fails: every failure is ignored; one before the
    // move leaves the old file.
    static void Save(const UserConfig& config, const QString& path);

    UserConfig WithTreePaneVisible(bool value) const
    {
        return With(&UserConfig::TreePaneVisible, value);
    }
    UserConfig WithMiddlePaneVisible(bool value) const
    {
        return With(&UserConfig::MiddlePaneVisible, value);
    }
    UserConfig WithListPaneVisible(bool value) const
    {
        return With(&UserConfig::ListPaneVisible, value);
    }
    UserConfig WithTreePaneWidth(double value) const
    {
        return With(&UserConfig::TreePaneWidth, value);
    }
    UserConfig WithListPaneWidth(double value) const
    {
        return With(&UserConfig::ListPaneWidth, value);
    }
    UserConfig WithThemeName(std::optional<QString> value) const
    {
        return With(&UserConfig::ThemeName, std::move(value));
    }
    UserConfig WithListSortColumn(std::optional<QString> value) const
    {
        return With(&UserConfig::ListSortColumn, std::move(value));
    }
    UserConfig WithListSortDescending(bool value) const
    {
        return With(&UserConfig::ListSortDescending, value);
    }
    UserConfig WithWorkerCountOverride(std::optional<int> value) const
    {
        return With(&UserConfig::WorkerCountOverride, value);
    }
    UserConfig WithFollowSymlinks(bool value) const
    {
        return With(&UserConfig::FollowSymlinks, value);
    }
    UserConfig WithCrossFilesystemBoundaries(bool value) const
    {
        return With(&UserConfig::CrossFilesystemBoundaries, value);
    }
    UserConfig WithDensityPreset(std::optional<QString> value) const
    {
        return With(&UserConfig::DensityPreset, std::move(value));
    }
    UserConfig WithFreeSpaceVisible(bool value) const
    {
        return With(&UserConfig::FreeSpaceVisible, value);
    }

private:
    template <typename T, typename V> UserConfig With(T UserConfig::*member, V&& value) const
    {
        UserConfig copy = *this;
        copy.*member = std::forward<V>(value);
        return copy;
    }

    // Whether the file at the native path is one Load accepts; stored then holds its record
    // (none for the literal null).
    static bool ReadAccepted(const QByteArray& nativePath, std::optional<UserConfig>& stored);

    // The record as read, with the widths passed through SanitizeWidth and a worker count of 0
    // or less made absent.
    UserConfig Sanitized() const;
    static double SanitizeWidth(double width, double fallback);
};

// Consistent with operator==.
size_t qHash(const UserConfig& config, size_t seed = 0) noexcept;

} // namespace harkel::ui
