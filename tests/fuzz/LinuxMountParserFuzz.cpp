// A mount table of any bytes, with its first line as the root asked about: the matching mounts
// lie below the root and split into real and pseudo ones; octal escapes of any bytes read back
// as those bytes.
#include "Core/Platform/Linux/LinuxMountParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace harkel::core;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::string EscapeEveryByte(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        escaped += '\\';
        escaped += static_cast<char>('0' + (byte >> 6));
        escaped += static_cast<char>('0' + ((byte >> 3) & 7));
        escaped += static_cast<char>('0' + (byte & 7));
    }
    return escaped;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view table(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> root(std::string(table.substr(0, table.find('\n'))));

    const std::string normalized = LinuxMountParser::NormalizePath(root);
    const std::string prefix = normalized == "/" ? "/" : normalized + "/";
    const auto matching = LinuxMountParser::EnumerateMatching(table, root);
    for (const ParsedEntry& entry : matching)
        Check(entry.MountPoint != normalized && entry.MountPoint.starts_with(prefix));
    const auto real = LinuxMountParser::Parse(table, root);
    const auto pseudo = LinuxMountParser::ParsePseudoPaths(table, root);
    Check(real.size() + pseudo.size() == matching.size());
    const auto all = LinuxMountParser::ParseAll(table);
    Check(real.size() <= all.size());

    const std::string unescaped = LinuxMountParser::UnescapeOctal(table);
    Check(unescaped.size() <= table.size());
    Check(LinuxMountParser::UnescapeOctal(EscapeEveryByte(table)) == table);
    return 0;
}
