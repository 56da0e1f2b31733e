#pragma once

#include "Core/Platform/PlatformShellException.h"

#include <string>

namespace harkel::core {

// The guard every delete passes first.
class PathSafety
{
public:
    // "Refusing to delete: path '<path>' <why>", the path shortened; carries the failure being
    // handled, if any, as the inner error.
    static PlatformShellException Refusal(const std::string& path, const std::string& why);

    // Throws PlatformShellException when the path is empty or made only of white space (Unicode
    // blanks included), is not a valid path, resolves to a file-system root (lexically: ".",
    // ".." and doubled separators removed, relative paths taken against the working directory,
    // so "/", "//", "/tmp/.." all count; or physically: it names the root directory itself,
    // through links in its parent parts or a bind mount of it), or has a ".." component anywhere
    // else (a link before it would make the kernel's reading differ from the lexical one).
    // Messages quote the path as given (PathText::ForMessage). On Linux the deletes then reach
    // the item without following links and check it there (LinuxDeleteTarget), mount points
    // included.
    //
    // Returns the path that was checked: its absolute, lexically normal form, which is what the
    // delete must act on (a trailing "/" or "/." never makes a link's target the item). On
    // Windows it is EnsureSafeToDeleteOnWindows against the working directory.
    static std::string EnsureSafeToDelete(const std::string& path);

    // The absolute form of a path with ".", ".." and doubled separators removed and no trailing
    // separator ("/" for the root); links are not resolved. Throws std::invalid_argument for a
    // path holding a NUL character and std::system_error when the working directory is unknown.
    static std::string NormalizeAbsolute(const std::string& path);

    // The same guard for a Windows path, on any system: "\" and "/" both separate, a relative
    // path is made absolute against currentDirectory (an absolute Windows path), and the roots
    // are drives ("C:\"), shares ("\\server\share") and the "\\?\" and "\\.\" forms. Letter case
    // is ignored. Returns the absolute, normal form; mount points are not looked for.
    static std::string EnsureSafeToDeleteOnWindows(const std::string& path,
                                                   const std::string& currentDirectory);

    // A Windows path made absolute against currentDirectory, with "/" turned into "\", "." and
    // ".." and doubled separators removed (never above the root) and no trailing separator past
    // the root; root is set to the path's root. Throws std::invalid_argument for a NUL character
    // or when no root can be found.
    static std::string NormalizeAbsoluteOnWindows(const std::string& path,
                                                  const std::string& currentDirectory,
                                                  std::string& root);

private:
    // EnsureSafeToDelete's checks for a POSIX path; namesTheRootDirectory tells whether a path,
    // as the system resolves it without following a final link, is the root directory itself.
    static std::string EnsureSafeToDeleteOnPosix(const std::string& path,
                                                 bool (*namesTheRootDirectory)(const std::string&));

    // The system's part, in Platform/<OS>/PathSafety.cpp: the working directory as the system's
    // bytes; throws std::system_error when it is unknown.
    static std::string CurrentDirectory();
};

} // namespace harkel::core
