/*
 * Makes a test's temporary folder, fills it with files and links, and deletes it at the end. For
 * death tests the parent process puts the folder's path in an environment variable, which the
 * restarted child reads instead of making its own. Two flags then steer the destructor: one says
 * whether this object deletes the folder, the other whether it clears the variable.
 */
#include "Support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <system_error>

namespace harkel::test {

namespace {

constexpr const char* SharedDirVariable = "HARKEL_TEST_SHARED_DIR";

std::filesystem::path MakeFreshDir()
{
    std::filesystem::path path;
#if defined(_WIN32)
    // No mkdtemp: try fresh names until a folder is made that did not exist before.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
        const auto candidate =
            std::filesystem::temp_directory_path() / ("harkel-test-" + std::to_string(random()));
        // False means the name was already taken; path stays empty and the loop draws another
        // name.
        if (std::filesystem::create_directory(candidate))
            path = candidate;
    }
    if (path.empty())
        throw std::runtime_error("no temporary folder could be made");
#else
    // mkdtemp overwrites the six X characters in place, so it needs this writable string, which
    // afterwards holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "harkel-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
#endif
    return path;
}

void SetSharedDir(const char* value)
{
#if defined(_WIN32)
    ::_putenv_s(SharedDirVariable, value ? value : "");
#else
    if (value)
        ::setenv(SharedDirVariable, value, 1);
    else
        ::unsetenv(SharedDirVariable);
#endif
}

} // namespace

TempDir::TempDir() : m_path(MakeFreshDir()) {}

TempDir::TempDir(SharedWithDeathTests)
{
    const char* parents = std::getenv(SharedDirVariable);
    // GoogleTest sets this flag just in a death test's child. The variable alone would not tell
    // the child from the parent.
    if (!GTEST_FLAG_GET(internal_run_death_test).empty() && parents && *parents) {
        m_path = parents;
        m_owned = false;
        return;
    }
    m_path = MakeFreshDir();
    // Must be set before a death test starts its child, which inherits the environment as it is
    // then.
    SetSharedDir(m_path.string().c_str());
    m_shared = true;
}

TempDir::~TempDir()
{
    // Cleared so that a later child does not take up the path of a deleted folder.
    if (m_shared)
        SetSharedDir(nullptr);
    if (!m_owned)
        return;
    // Error codes replace exceptions here, since one leaving a destructor would end the program.
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // The iterator enters a folder on the next increment, so restoring rights now lets it go
        // in. Links are skipped because permissions would follow them and change the target.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    // A second pass catches folders that the first one could not enter before their rights
    // were restored.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    // remove_all reports an error as the largest uintmax_t value.
    if (std::filesystem::remove_all(m_path, ignored) == static_cast<std::uintmax_t>(-1)) {
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
}

std::filesystem::path TempDir::MakeDir(std::string_view relative) const
{
    // The argument must not begin with a slash: joining an absolute path replaces m_path
    // altogether.
    const auto path = m_path / relative;
    std::filesystem::create_directories(path);
    return path;
}

std::filesystem::path TempDir::WriteFile(std::string_view relative, std::string_view content) const
{
    const auto path = m_path / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return path;
}

std::filesystem::path TempDir::MakeSymlink(std::string_view target, std::string_view relative) const
{
    const auto path = m_path / relative;
    std::filesystem::create_directories(path.parent_path());
    // The target need not exist, so a test can make a dangling link too.
    std::filesystem::create_symlink(target, path);
    return path;
}

std::filesystem::path TempDir::MakeHardLink(std::string_view existing,
                                            std::string_view relative) const
{
    const auto path = m_path / relative;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_hard_link(m_path / existing, path);
    return path;
}

std::string Utf8Path(const std::filesystem::path& path)
{
    // In C++20 this yields char8_t characters, which do not convert to std::string directly and
    // are copied one by one.
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace harkel::test
