#pragma once

#include "Core/Scanning/DirectoryListing.h"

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
    {
    }

    Kind ErrorKind() const { return m_kind; }
    int ErrorNumber() const { return m_errorNumber; } // errno where there was one, else 0

private:
    Kind m_kind;
    int m_errorNumber;
};

// The one operation the scan lists directories through.
//
// Thread-safe: List is called from every scan worker at once.
class IFileSystem
{
public:
    virtual ~IFileSystem() = default;

    // The immediate entries of one directory, no recursion. Throws FileSystemError for the
    // directory itself; per-entry trouble never fails the listing.
    virtual DirectoryListing List(const std::string& absolutePath) const = 0;
};

} // namespace harkel::core
