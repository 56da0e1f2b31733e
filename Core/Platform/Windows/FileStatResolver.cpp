/*
 * Reports a file's allocated bytes, plus its file index when it has two or more hard links; a link
 * is measured itself, and a failure gives a default Result.
 */
#include "Core/Platform/FileStatResolver.h"

#include "Core/Platform/Windows/SystemFiles.h"

namespace harkel::core {

FileStatResolver::Result FileStatResolver::ResolveFile(const std::string& path)
{
    const FileHandle file = OpenForAttributes(path, false);
    if (!file.IsValid())
        return {};
    const std::optional<FileFacts> facts = QueryFacts(file.Get(), true);
    if (!facts)
        return {};
    Result result;
    if (facts->Links >= 2)
        result.FileId = facts->FileIndex;
    result.AllocatedBytes = facts->AllocatedBytes;
    return result;
}

} // namespace harkel::core
