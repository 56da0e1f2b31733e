/*
 * Supplies the Windows deletion check with the current directory as UTF-8 text; the verdict on the
 * path comes from EnsureSafeToDeleteOnWindows.
 */
#include "Core/Platform/PathSafety.h"

#include <exception>
#include <filesystem>

namespace harkel::core {

std::string PathSafety::CurrentDirectory()
{
    // Copied byte by byte, since a u8string does not convert to std::string.
    const std::u8string directory = std::filesystem::current_path().u8string();
    return std::string(directory.begin(), directory.end());
}

std::string PathSafety::EnsureSafeToDelete(const std::string& path)
{
    // Without a working directory only absolute paths can pass.
    std::string currentDirectory;
    try {
        currentDirectory = CurrentDirectory();
    } catch (const std::exception&) {
    }
    return EnsureSafeToDeleteOnWindows(path, currentDirectory);
}

} // namespace harkel::core
