/*
 * Keeps a table of directories by path, grown by Ensure, and answers List with copies from it. One
 * mutex guards the tables and the log of listed paths, while BeforeList and throwers run outside
 * it and so may call back into the object. List logs the path, then applies a registered failure
 * first, a thrower second and the table last.
 */
#include "Support/FakeFileSystem.h"

namespace harkel::test {
namespace {

// Splits at the last slash: "/a/b" gives "/a" and "b", "/a" gives "/" and "a", "/" gives "/" and
// an empty name. Without a slash the parent is empty.
std::pair<std::string, std::string> Split(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {"", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

// The caller holds m_mutex. Recursion enters each new directory in its parent and ends at "/",
// whose name is empty, or at a directory already known.
FakeFileSystem::Directory& FakeFileSystem::Ensure(const std::string& path)
{
    auto found = m_directories.find(path);
    if (found != m_directories.end())
        return found->second;
    const auto [parent, name] = Split(path);
    if (!parent.empty() && !name.empty() && parent != path)
        Ensure(parent).Directories.push_back({name, false, DefaultVolume});
    return m_directories[path];
}

void FakeFileSystem::AddFile(const std::string& path, std::int64_t sizeBytes,
                             std::optional<std::int64_t> fileId, core::Ticks modified)
{
    std::lock_guard lock(m_mutex);
    const auto [parent, name] = Split(path);
    Ensure(parent).Files.push_back({name, sizeBytes, fileId, modified});
}

void FakeFileSystem::AddDirectory(const std::string& path, std::optional<std::int64_t> volumeId)
{
    std::lock_guard lock(m_mutex);
    Ensure(path);
    const auto [parent, name] = Split(path);
    // Ensure enters new directories with DefaultVolume, so the id is set afterwards; this also
    // covers a directory made earlier as a parent.
    if (auto found = m_directories.find(parent); found != m_directories.end()) {
        for (core::ListedDirectory& entry : found->second.Directories) {
            if (entry.Name == name)
                entry.VolumeId = volumeId;
        }
    }
}

void FakeFileSystem::Fail(const std::string& path, core::FileSystemError::Kind kind)
{
    std::lock_guard lock(m_mutex);
    m_failures[path] = kind;
}

void FakeFileSystem::Throw(const std::string& path, std::function<void()> thrower)
{
    std::lock_guard lock(m_mutex);
    m_throwers[path] = std::move(thrower);
}

core::DirectoryListing FakeFileSystem::List(const std::string& absolutePath) const
{
    if (BeforeList)
        BeforeList(absolutePath);
    std::function<void()> thrower;
    Directory directory;
    {
        std::lock_guard lock(m_mutex);
        m_listed.push_back(absolutePath);
        if (auto failure = m_failures.find(absolutePath); failure != m_failures.end())
            throw core::FileSystemError(failure->second, "fake failure at " + absolutePath);
        // Copied here and called once the lock is released. A path with a thrower need not be in
        // the table.
        if (auto found = m_throwers.find(absolutePath); found != m_throwers.end())
            thrower = found->second;
        auto found = m_directories.find(absolutePath);
        if (!thrower && found == m_directories.end())
            throw core::FileSystemError(core::FileSystemError::Kind::IoError,
                                        "no such fake directory " + absolutePath);
        if (found != m_directories.end())
            directory = found->second;
    }
    // A thrower that returns normally lets the listing go on, empty if the path was never added.
    if (thrower)
        thrower();
    return core::DirectoryListing(std::move(directory.Files), std::move(directory.Directories));
}

std::vector<std::string> FakeFileSystem::Listed() const
{
    std::lock_guard lock(m_mutex);
    return m_listed;
}

} // namespace harkel::test
