#pragma once

#include "Core/Model/DirectoryIdentity.h"
#include "Core/Scanning/DirectoryListing.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace harkel::core {

// Why a directory could not be listed. Every file system keeps to these two kinds for ordinary
// failures; the scan records them as issues.
class FileSystemError : public std::runtime_error
{
public:
    enum class Kind
    {
        AccessDenied,
        IoError,
    };

    FileSystemError(Kind kind, const std::string& message, int errorNumber = 0)
        : std::runtime_error(message), m_kind(kind), m_errorNumber(errorNumber)
    {}

    // The path no longer leads to the directory the scan expected there.
    static FileSystemError Replaced(const std::string& path)
    {
        return FileSystemError(Kind::IoError, "Cannot list '" + path +
                                                  "': it is no longer the folder listed there");
    }

    Kind ErrorKind() const { return m_kind; }
    int ErrorNumber() const { return m_errorNumber; } // errno where there was one, else 0

private:
    Kind m_kind;
    int m_errorNumber;
};

// What a scan expects at a path it queued: the directory its parent's listing saw there. A
// listing that finds anything else at the path (a symbolic link put in its place, another
// directory) refuses it, so a folder swapped after its parent was listed is never entered.
struct ExpectedDirectory
{
    std::optional<DirectoryIdentity> Identity; // absent when the listing could not tell
    bool ThroughLink = false;                  // the entry was a symbolic link the scan follows

    bool operator==(const ExpectedDirectory&) const = default;
};

// What the scan lists directories through.
//
// Thread-safe: List is called from every scan worker at once.
class IFileSystem
{
public:
    virtual ~IFileSystem() = default;

    // The immediate entries of one directory, no recursion. Throws FileSystemError for the
    // directory itself; per-entry trouble never fails the listing.
    virtual DirectoryListing List(const std::string& absolutePath) const = 0;

    // The same entries handed to the sink one by one as they are read, with no listing built.
    // Throws as List does; the sink may then have received part of the entries. With an
    // expected directory, a file system that can tell directories apart lists nothing and throws
    // an I/O error when the path leads elsewhere. By default it feeds the sink from List.
    virtual void ListInto(const std::string& absolutePath,
                          const std::optional<ExpectedDirectory>& expected,
                          ListingSink& sink) const;

    // The identity of the directory at the path (links followed), when this file system can tell.
    // A scan that follows symbolic links asks it for its root only; listed directories bring
    // theirs (ListedDirectory::VolumeId and FileId). Never throws.
    virtual std::optional<DirectoryIdentity> Identify(const std::string& absolutePath) const
    {
        (void)absolutePath;
        return std::nullopt;
    }
};

} // namespace harkel::core
