#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace harkel::test {

// A fresh temporary folder, removed with everything below it when the object dies (read and
// execute permissions are restored first, so tests may lock parts of it away).
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string PathString() const { return m_path.string(); }

    // Helpers that build a fixture tree below the folder; relative paths, parents made as needed.
    std::filesystem::path MakeDir(std::string_view relative) const;
    std::filesystem::path WriteFile(std::string_view relative, std::string_view content = {}) const;

private:
    std::filesystem::path m_path;
};

} // namespace harkel::test
