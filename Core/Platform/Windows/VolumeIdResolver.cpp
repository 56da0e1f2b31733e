/*
 * Gives the serial number of the volume a path leads to, following links, or no value when the
 * entry cannot be opened or queried.
 */
#include "Core/Platform/VolumeIdResolver.h"

#include "Core/Platform/Windows/SystemFiles.h"

namespace harkel::core {

std::optional<std::int64_t> VolumeIdResolver::Resolve(const std::string& path)
{
    const FileHandle file = OpenForAttributes(path, true);
    if (!file.IsValid())
        return std::nullopt;
    const std::optional<FileFacts> facts = QueryFacts(file.Get(), false);
    if (!facts)
        return std::nullopt;
    return facts->VolumeSerial;
}

} // namespace harkel::core
