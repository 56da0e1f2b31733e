/*
 * Decides between NVMe, SSD and hard disk from a device path. Resolve takes the name after
 * "/dev/", settles NVMe by its prefix, and otherwise asks the reader for the attribute of each
 * name from Candidates until one says "0" or "1". Whatever leaves the question open ends as
 * Unknown, not as an error.
 */
#include "Core/Platform/Linux/LinuxMediaKindResolver.h"

namespace harkel::core {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // A non-blank exists here, so the search from the end succeeds too: "1\n" gives first = 0,
    // last = 0 and the text "1".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

MediaKind LinuxMediaKindResolver::Resolve(const std::optional<std::string>& device,
                                          const FileReader& reader)
{
    constexpr std::string_view devPrefix = "/dev/";
    if (!device || !device->starts_with(devPrefix))
        return MediaKind::Unknown;
    const std::string name = device->substr(devPrefix.size());
    // Device-mapper and by-label paths have no attribute of their own under /sys/block.
    if (name.empty() || name.find('/') != std::string::npos)
        return MediaKind::Unknown;
    if (name.starts_with("nvme"))
        return MediaKind::Nvme;

    // The name as given goes first, because stripping also shortens whole disks whose names end in
    // a digit. For sda1 there is no such entry under /sys/block, so sda answers.
    for (const std::string& candidate : Candidates(name)) {
        const auto text = reader("/sys/block/" + candidate + "/queue/rotational");
        if (!text)
            continue;
        const std::string_view value = TrimBlanks(*text);
        if (value == "1")
            return MediaKind::Hdd;
        if (value == "0")
            return MediaKind::Ssd;
    }
    return MediaKind::Unknown;
}

std::vector<std::string> LinuxMediaKindResolver::Candidates(const std::string& name)
{
    std::vector<std::string> candidates{name};
    std::string disk = StripPartitionSuffix(name);
    if (!disk.empty() && disk != name)
        candidates.push_back(std::move(disk));
    return candidates;
}

std::string LinuxMediaKindResolver::StripPartitionSuffix(std::string_view name)
{
    std::size_t end = name.size();
    // In mmcblk0p1 the digits stop at end = 8, behind the "p". In loop0 the "p" follows an "o", so
    // only the digit goes. A name of digits alone becomes empty, which Candidates drops.
    while (end > 0 && IsDigit(name[end - 1]))
        --end;
    // mmcblk0p1 and nvme0n1p2 mark their partition number with a "p" after the disk's digit.
    if (end < name.size() && end >= 2 && name[end - 1] == 'p' && IsDigit(name[end - 2]))
        --end;
    return std::string(name.substr(0, end));
}

} // namespace harkel::core
