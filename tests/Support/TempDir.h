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
    // A folder shared with the children of death tests. They start afresh and run the test again
    // from its start: the parent makes the folder and names it in the environment, a child takes
    // its parent's folder and leaves it in place. One such folder per test.
    struct SharedWithDeathTests
    {
    };
    explicit TempDir(SharedWithDeathTests);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string PathString() const { return m_path.string(); }

    // Helpers that build a fixture tree below the folder; relative paths, parents made as needed.
    std::filesystem::path MakeDir(std::string_view relative) const;
    std::filesystem::path WriteFile(std::string_view relative, std::string_view content = {}) const;
    // A symbolic link at relative holding target as written (relative to the link, or absolute).
    std::filesystem::path MakeSymlink(std::string_view target, std::string_view relative) const;
    // A second name for an existing file; both relative to the folder.
    std::filesystem::path MakeHardLink(std::string_view existing, std::string_view relative) const;

private:
    std::filesystem::path m_path;
    bool m_owned = true;
    bool m_shared = false;
};

// The path as Core's text: UTF-8 on Windows, the bytes themselves elsewhere.
std::string Utf8Path(const std::filesystem::path& path);

// The file's bytes as they stand (no line-end translation); empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

} // namespace harkel::test
