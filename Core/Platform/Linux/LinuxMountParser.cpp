/*
 * Cuts the text of a mount table into entries and filters them by place and file system type.
 * AllEntries feeds each line to ParseLine, which unescapes the mount point, so the root test in
 * EnumerateMatching compares real path names. Parse and ParsePseudoPaths split that result by the
 * same type test: an entry below the root belongs to exactly one of them. ParseAll applies the
 * type test without a root.
 */
#include "Core/Platform/Linux/LinuxMountParser.h"

#include "Core/Scanning/MountInfo.h"

namespace harkel::core {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// A code above 255 cannot be one byte; it is written as the UTF-8 of that code point.
void AppendCode(std::string& out, unsigned code)
{
    if (code < 0x100) {
        out.push_back(static_cast<char>(code));
        return;
    }
    // Three octal digits reach at most 511, so two bytes are enough: \400 is 256 and becomes 0xC4
    // 0x80.
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
}

std::optional<ParsedEntry> ParseLine(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() == '#')
        return std::nullopt;

    std::string_view fields[3];
    std::size_t count = 0;
    std::size_t start = 0;
    // Stops after the third field, so the mount options and whatever follows them are never looked
    // at. When no space is left, the rest of the line is the last field.
    while (count < 3) {
        const std::size_t space = line.find(' ', start);
        if (space == std::string_view::npos) {
            fields[count++] = line.substr(start);
            break;
        }
        fields[count++] = line.substr(start, space - start);
        start = space + 1;
    }
    if (count < 3)
        return std::nullopt;
    // Unescaping comes after the split; done earlier, the space from a \040 in the mount point
    // would cut the path in two.
    return ParsedEntry{LinuxMountParser::UnescapeOctal(fields[1]), std::string(fields[2]),
                       std::string(fields[0])};
}

std::vector<ParsedEntry> AllEntries(std::string_view table)
{
    std::vector<ParsedEntry> entries;
    std::size_t start = 0;
    // With a line feed at the end of the table, start reaches table.size() once more and yields an
    // empty line, which ParseLine skips. The step to end + 1 then ends the loop.
    while (start <= table.size()) {
        std::size_t end = table.find('\n', start);
        if (end == std::string_view::npos)
            end = table.size();
        if (auto entry = ParseLine(table.substr(start, end - start)))
            entries.push_back(std::move(*entry));
        start = end + 1;
    }
    return entries;
}

} // namespace

std::vector<ParsedEntry> LinuxMountParser::EnumerateMatching(std::string_view table,
                                                             const std::optional<std::string>& root)
{
    const std::string normalized = NormalizePath(root);
    // The closing slash makes the prefix end at a whole folder name: "/home/" as root gives the
    // prefix "/home/", which "/homework" doesn't start with. The root "/" already ends in one, and
    // "//" would match nothing.
    const std::string prefix = normalized == "/" ? "/" : normalized + "/";
    std::vector<ParsedEntry> matching;
    for (auto& entry : AllEntries(table)) {
        // The inequality matters for the root "/": its own mount point starts with the prefix "/"
        // and would otherwise count as below itself.
        if (entry.MountPoint != normalized && entry.MountPoint.starts_with(prefix))
            matching.push_back(std::move(entry));
    }
    return matching;
}

std::vector<ParsedEntry> LinuxMountParser::Parse(std::string_view table,
                                                 const std::optional<std::string>& root)
{
    std::vector<ParsedEntry> real;
    for (auto& entry : EnumerateMatching(table, root)) {
        if (!MountInfo::PseudoFilesystemTypes().Contains(entry.FilesystemType))
            real.push_back(std::move(entry));
    }
    return real;
}

std::vector<std::string> LinuxMountParser::ParsePseudoPaths(std::string_view table,
                                                            const std::optional<std::string>& root)
{
    std::vector<std::string> paths;
    for (auto& entry : EnumerateMatching(table, root)) {
        if (MountInfo::PseudoFilesystemTypes().Contains(entry.FilesystemType))
            paths.push_back(std::move(entry.MountPoint));
    }
    return paths;
}

std::vector<ParsedEntry> LinuxMountParser::ParseAll(std::string_view table)
{
    std::vector<ParsedEntry> real;
    for (auto& entry : AllEntries(table)) {
        if (!MountInfo::PseudoFilesystemTypes().Contains(entry.FilesystemType))
            real.push_back(std::move(entry));
    }
    return real;
}

std::string LinuxMountParser::NormalizePath(const std::optional<std::string>& path)
{
    if (!path || path->empty() || *path == "/")
        return "/";
    std::string trimmed = *path;
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    // "//" and the like name the root too.
    return trimmed.empty() ? "/" : trimmed;
}

std::string LinuxMountParser::UnescapeOctal(std::string_view field)
{
    if (field.find('\\') == std::string_view::npos)
        return std::string(field);
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The bound i + 3 < size keeps the third digit inside the field, so a backslash with fewer
        // than three characters after it is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
            IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
            AppendCode(out, static_cast<unsigned>((field[i + 1] - '0') * 64 +
                                                  (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            // Skips the digits; the loop's own step passes the backslash. Output is not scanned
            // again: \134040 becomes a backslash followed by the plain text 040, not a space.
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

} // namespace harkel::core
