#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace harkel::ui {

// The one face through which selection, the properties view and the file operations see an
// item, whether it is a directory of the tree (DirectoryNodeViewModel) or a row of the list
// (ListRowViewModel).
//
// UI thread only. Names and paths exist twice: FullPath is the item's exact bytes from the size
// tree, for every file operation; Name and DisplayPath are for showing (QFile::decodeName of
// the bytes) and must never be turned back into a path.
class ISelectableItem
{
public:
    virtual ~ISelectableItem() = default;

    virtual QString Name() const = 0;
    virtual std::string FullPath() const = 0;
    virtual QString DisplayPath() const = 0;
    virtual std::int64_t SizeBytes() const = 0;
    virtual bool IsDirectory() const = 0;
    // Counted files below a directory; absent for a file.
    virtual std::optional<std::int64_t> ItemCount() const = 0;
};

} // namespace harkel::ui
