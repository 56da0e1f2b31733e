#pragma once

#include "Core/Platform/FileAttributesResolver.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace harkel::ui {

class ISelectableItem;

// What the program's own properties dialog shows about one item: a copy of the item's name,
// path, size and count, and the entry's last write time and attributes as the file system
// reports them now. Made once per showing; nothing changes or is announced afterwards.
//
// UI thread only. Reading the file system may block: FromItem does it on the calling thread;
// callers on the UI thread read the attributes on a worker first (FileAttributesResolver) and
// use the two-argument form.
class PropertiesViewModel
{
public:
    // Copies the item and reads its entry (a directory for a directory item, else a file). When
    // the entry is missing, of the other kind or unreadable, the time and attributes stay
    // absent; nothing is reported.
    static PropertiesViewModel FromItem(const ISelectableItem& item);
    // The same with the entry already read (absent: nothing could be read).
    static PropertiesViewModel
    FromItem(const ISelectableItem& item,
             const std::optional<core::FileAttributesResolver::Result>& entry);

    const QString& Name() const { return m_name; }
    // The item's full path as shown (and copied).
    const QString& Path() const { return m_path; }
    // The same path as the exact bytes of the size tree.
    const std::string& FullPath() const { return m_fullPath; }
    std::int64_t SizeBytes() const { return m_sizeBytes; }
    bool IsDirectory() const { return m_isDirectory; }
    std::optional<std::int64_t> ItemCount() const { return m_itemCount; }
    // UTC.
    const std::optional<QDateTime>& LastModified() const { return m_lastModified; }
    // FileAttributesResolver flags.
    std::optional<std::uint32_t> Attributes() const { return m_attributes; }

    // "Folder" or "File".
    QString KindLabel() const;
    // "1.5 KB (1,536 bytes)".
    QString SizeFormatted() const;
    bool HasItemCount() const { return m_itemCount.has_value(); }
    // "1,234 items" (also "1 items"); empty without a count.
    QString ItemCountFormatted() const;
    // Local time as the locale's short date with a four-digit year, a blank and its short time
    // ("11/14/2023 11:13 PM"); "—" when absent.
    QString LastModifiedFormatted() const;
    // "ReadOnly", "Hidden" and "ReparsePoint" as present, in that order, joined by ", "; "—"
    // when none applies or nothing could be read.
    QString AttributesFormatted() const;

private:
    QString m_name;
    QString m_path;
    std::string m_fullPath;
    std::int64_t m_sizeBytes = 0;
    bool m_isDirectory = false;
    std::optional<std::int64_t> m_itemCount;
    std::optional<QDateTime> m_lastModified;
    std::optional<std::uint32_t> m_attributes;
};

} // namespace harkel::ui
