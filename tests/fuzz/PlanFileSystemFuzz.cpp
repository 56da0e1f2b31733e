// A plan file of any bytes: parsing fails with a format error or gives a plan whose tree holds
// every accepted line once, with the plan's total as the sum of their sizes.
#include "Core/Scanning/PlanFileSystem.h"
#include "Core/Scanning/PlanLineReader.h"
#include "Core/Scanning/PlanText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace harkel::core;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsValidUtf8(std::string_view text)
{
    for (const char* p = text.data(); p != text.data() + text.size();) {
        char32_t cp = 0;
        const std::size_t length = PlanText::DecodeUtf8(p, text.data() + text.size(), cp);
        if (cp == PlanText::ReplacementCharacter &&
            (length != 3 || std::string_view(p, 3) != "\xEF\xBF\xBD"))
            return false;
        p += length;
    }
    return true;
}

// The lines the parser turns into files: all but blank ones and comments.
std::size_t AcceptedLines(const std::string& bytes)
{
    PlanLineReader lines = PlanLineReader::FromBytes(bytes);
    std::size_t accepted = 0;
    std::string_view line;
    while (lines.Next(line)) {
        Check(line.find_first_of("\r\n") == std::string_view::npos && IsValidUtf8(line));
        if (!line.empty() && line.front() != '#' && !PlanText::IsWhiteSpaceOnly(line))
            ++accepted;
    }
    return accepted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t accepted = AcceptedLines(bytes);
    std::shared_ptr<const PlanFileSystem> plan;
    try {
        PlanLineReader lines = PlanLineReader::FromBytes(bytes);
        plan = PlanFileSystem::Parse(lines);
    } catch (const PlanFormatError&) {
        return 0;
    }

    // Every directory once, from the root down; its subdirectories sorted and distinct. Each
    // listing walks from the root, so the walk costs the depth squared: deep plans are only
    // parsed.
    if (std::count(bytes.begin(), bytes.end(), '/') > 2000)
        return 0;
    std::size_t files = 0;
    std::int64_t total = 0;
    std::vector<std::string> pending{"/"};
    while (!pending.empty()) {
        const std::string path = std::move(pending.back());
        pending.pop_back();
        const DirectoryListing listing = plan->List(path);
        for (const ListedFile& file : listing.Files()) {
            Check(file.SizeBytes >= 0);
            if (__builtin_add_overflow(total, file.SizeBytes, &total))
                total = std::numeric_limits<std::int64_t>::max();
            ++files;
        }
        const std::string prefix = path == "/" ? path : path + "/";
        const std::string* previous = nullptr;
        for (const ListedDirectory& directory : listing.Directories()) {
            Check(!directory.Name.empty() && directory.Name.find('/') == std::string::npos);
            Check(!previous || PlanText::CompareIgnoreCase(*previous, directory.Name) < 0);
            previous = &directory.Name;
            pending.push_back(prefix + directory.Name);
        }
    }
    Check(files == accepted);
    Check(total == plan->TotalBytes());
    return 0;
}
