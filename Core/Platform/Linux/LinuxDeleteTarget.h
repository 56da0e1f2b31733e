#pragma once

#include "Core/Platform/IPlatformShell.h"
#include "Core/Platform/Linux/MountIdentity.h"
#include "Core/Platform/Linux/UniqueFd.h"

#include <string>

namespace harkel::core {

// An item about to be deleted, reached from "/" one folder at a time without following a link
// and held through an open descriptor of the folder that holds it, so that what is checked here
// is what the delete acts on, whatever is renamed or swapped on the path meanwhile.
//
// Open refuses, with PlatformShellException "Refusing to delete: path '<given>' " and:
// - "passes through the symbolic link '<link>'." for a link on the way, except in the scan
//   root's own path while that still leads to the folder the scan listed; otherwise
//   "is no longer in the scanned folder: '<root>' leads to another folder now.";
// - "resolves to a filesystem root." or "is a mount point." for such an item;
// - "is no longer a folder.", "is a symbolic link, not a folder." or "is now a folder." for an
//   item that is no longer of the kind the scan saw.
// A folder on the way that cannot be opened is a std::system_error naming it. An item that does
// not exist is no refusal: it is gone already.
//
// Resolving costs an open of "/" (or of the scan root) and one openat per folder below it on
// the path, and three statx calls (the folder that holds the item, the item, "/"), four when the
// walk starts at the scan root (whose identity is checked too). One thread at a time; blocks on
// file-system I/O, so never on the UI thread.
class LinuxDeleteTarget
{
public:
    // checked: the absolute, lexically normal path the delete guard returned (not "/"; else
    // std::invalid_argument). given: the path as the caller wrote it, quoted in refusals.
    static LinuxDeleteTarget Open(const std::string& checked, const std::string& given,
                                  const ScannedItem& scanned);

    const std::string& Path() const { return m_path; }
    const std::string& GivenPath() const { return m_given; }
    int Parent() const { return m_parent.Get(); }
    const MountIdentity& ParentIdentity() const { return m_parentId; }
    const std::string& Name() const { return m_name; }

    bool Exists() const { return m_exists; }
    const MountIdentity& Item() const { return m_item; } // valid when it exists
    bool IsFolder() const { return m_exists && m_item.IsDirectory(); }

    // Refuses a folder with another file system mounted anywhere below it, as the mount table
    // tells: "has another file system mounted inside, at '<mount point>'.". Throws
    // std::system_error when the folder or the table cannot be read.
    void RefuseMountsInside() const;

    // True while the folder still holds the very entry that was checked, under its name.
    bool StillInPlace() const;

    // The item's path as the kernel tells it for the open folder that holds it: no link in it,
    // whatever links the path that led there held. Throws std::system_error.
    std::string ResolvedPath() const;

    // The first folder on ResolvedPath (up to the one that holds the item) in which someone other
    // than this process's user and root could rename or replace the next folder of the path: a
    // folder owned by another user, or one that others may write to: everyone, or its group
    // unless that group holds this user alone (PrivateGroup); a sticky one only when the next
    // folder is neither the user's nor root's. Empty when there is none. A path without such a
    // folder leads to the same item for as long as only the user and root act. Looks groups up
    // in the account databases.
    // Throws std::system_error; PlatformShellException when the path no longer leads here.
    std::string FolderOthersCanChange() const;

private:
    LinuxDeleteTarget() = default;

    std::string m_path;
    std::string m_given;
    UniqueFd m_parent; // O_PATH
    MountIdentity m_parentId;
    std::string m_name;
    bool m_exists = false;
    MountIdentity m_item;
};

} // namespace harkel::core
