#include "Core/Platform/AtomicFileWriter.h"

#include "Core/Platform/DirectoryEntries.h"

#include <atomic>

namespace harkel::core {

namespace {

// Gives each write of this process a name of its own; the process id parts those of others.
std::atomic<std::uint32_t> NextSerial{0};

// The decimal number at the front of text up to stop, without a leading zero and within 32
// bits; none when text does not start so.
std::optional<std::uint32_t> LeadingNumber(std::string_view& text, char stop)
{
    const std::size_t end = text.find(stop);
    if (end == 0 || end == std::string_view::npos || end > 10 || text[0] == '0')
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char digit : text.substr(0, end)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    if (value > UINT32_MAX)
        return std::nullopt;
    text.remove_prefix(end + 1);
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::string AtomicFileWriter::NextTemporaryPath(const std::string& path)
{
    return TemporaryPath(path, CurrentProcess(), NextSerial.load(std::memory_order_relaxed));
}

std::string AtomicFileWriter::TemporaryPath(const std::string& path, std::uint32_t process,
                                            std::uint32_t serial)
{
    return path + "." + std::to_string(process) + "-" + std::to_string(serial) + ".tmp";
}

std::uint32_t AtomicFileWriter::TakeSerial()
{
    return NextSerial.fetch_add(1, std::memory_order_relaxed);
}

std::optional<std::uint32_t> AtomicFileWriter::ProcessOfTemporary(std::string_view fileName,
                                                                  std::string_view candidate)
{
    if (!candidate.starts_with(fileName) || candidate.size() <= fileName.size() ||
        candidate[fileName.size()] != '.')
        return std::nullopt;
    candidate.remove_prefix(fileName.size() + 1);
    const std::optional<std::uint32_t> process = LeadingNumber(candidate, '-');
    if (!process || *process == 0)
        return std::nullopt;
    // The serial starts at 0, the one number written with a leading zero.
    if (candidate.starts_with("0.")) {
        candidate.remove_prefix(2);
    } else if (!LeadingNumber(candidate, '.')) {
        return std::nullopt;
    }
    return candidate == "tmp" ? process : std::nullopt;
}

void AtomicFileWriter::RemoveStaleTemporaries(const std::string& path)
{
#if defined(_WIN32)
    const std::size_t slash = path.find_last_of("\\/");
#else
    const std::size_t slash = path.rfind('/');
#endif
    // The folder with its separator ("" for the working folder), and the file's name.
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string fileName = path.substr(folder.size());
    for (const std::string& name :
         DirectoryEntries::RegularFileNames(folder.empty() ? "." : folder)) {
        const std::optional<std::uint32_t> process = ProcessOfTemporary(fileName, name);
        if (name == fileName + ".tmp" || (process && !ProcessRuns(*process)))
            RemoveUnheld(folder + name);
    }
}

} // namespace harkel::core
