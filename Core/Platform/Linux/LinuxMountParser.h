#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harkel::core {

// One accepted line of the mount table.
struct ParsedEntry
{
    std::string MountPoint;     // unescaped
    std::string FilesystemType; // as written
    std::string Device;         // the first field, unchanged

    bool operator==(const ParsedEntry&) const = default;
};

// Reads the text of a Linux mount table ("/proc/mounts" format). Pure functions over text, so
// they work on any table given to them; thread-safe.
//
// Lines split at line feeds only; each is trimmed of ASCII white space, and blank lines and
// lines starting with "#" are skipped. Fields split at every single space, keeping empty fields,
// so a doubled space shifts the later fields; tabs do not separate. Lines with fewer than three
// fields are skipped. Only the mount point is unescaped; names are bytes and stay bytes.
class LinuxMountParser
{
public:
    // The real (non-pseudo) mounts strictly below the root, in table order.
    static std::vector<ParsedEntry> Parse(std::string_view table,
                                          const std::optional<std::string>& root);

    // The mount points of pseudo file systems strictly below the root, in table order.
    static std::vector<std::string> ParsePseudoPaths(std::string_view table,
                                                     const std::optional<std::string>& root);

    // Every real mount of the table, "/" included, in table order.
    static std::vector<ParsedEntry> ParseAll(std::string_view table);

    // Every accepted line whose mount point lies strictly below the root, in table order:
    // exact, case-sensitive prefix test, so /homework is not below /home.
    static std::vector<ParsedEntry> EnumerateMatching(std::string_view table,
                                                      const std::optional<std::string>& root);

    // Absent, empty and all-slash paths give "/"; anything else loses its trailing slashes.
    static std::string NormalizePath(const std::optional<std::string>& path);

    // Replaces each backslash followed by three octal digits by the character of that code
    // (\040 is a space, \134 a backslash); any other backslash stays.
    static std::string UnescapeOctal(std::string_view field);
};

} // namespace harkel::core
