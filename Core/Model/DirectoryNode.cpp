#include "Core/Model/DirectoryNode.h"

#include <algorithm>

namespace harkel::core {

// State shared by all nodes of one tree.
struct DirectoryNode::Tree
{
    // Serialises Accumulate with RemoveSubdirectory, so a removal takes off exactly what has
    // reached the parent. Lock order: totals lock, then a node's mutex.
    std::mutex totalsMutex;

    std::mutex parkedMutex;
    std::vector<std::unique_ptr<DirectoryNode>> parked; // removed subtrees, freed with the root
};

DirectoryNode::DirectoryNode(std::string name, DirectoryNode* parent)
    : m_name(std::move(name)), m_parent(parent), m_tree(parent ? parent->m_tree : nullptr)
{
    if (!m_tree) {
        m_ownedTree = std::make_unique<Tree>();
        m_tree = m_ownedTree.get();
    }
}

DirectoryNode::~DirectoryNode()
{
    // Free the subtree without recursion: a plan or a deep disk tree can be thousands deep.
    std::vector<std::unique_ptr<DirectoryNode>> pending = std::move(m_children);
    if (m_ownedTree) {
        for (auto& parked : m_ownedTree->parked)
            pending.push_back(std::move(parked));
        m_ownedTree->parked.clear();
    }
    while (!pending.empty()) {
        std::unique_ptr<DirectoryNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children)
            pending.push_back(std::move(child));
        node->m_children.clear();
    }
    delete m_issues.load(std::memory_order_acquire);
}

std::string DirectoryNode::FullPath() const
{
    std::vector<const DirectoryNode*> chain;
    for (const DirectoryNode* n = this; n; n = n->m_parent)
        chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += (*it)->m_name;
    }
    return path;
}

std::vector<DirectoryNode*> DirectoryNode::Subdirectories() const
{
    std::lock_guard lock(m_mutex);
    std::vector<DirectoryNode*> result;
    result.reserve(m_children.size());
    for (const auto& child : m_children)
        result.push_back(child.get());
    return result;
}

std::vector<FileEntry> DirectoryNode::Files() const
{
    std::lock_guard lock(m_mutex);
    return m_files;
}

std::size_t DirectoryNode::SubdirectoryCount() const
{
    std::lock_guard lock(m_mutex);
    return m_children.size();
}

std::size_t DirectoryNode::FileCount() const
{
    std::lock_guard lock(m_mutex);
    return m_files.size();
}

DirectoryNode* DirectoryNode::FindSubdirectory(std::string_view name) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& child : m_children) {
        if (child->m_name == name)
            return child.get();
    }
    return nullptr;
}

std::optional<FileEntry> DirectoryNode::FindFile(std::string_view name) const
{
    std::lock_guard lock(m_mutex);
    for (const FileEntry& file : m_files) {
        if (file.Name == name)
            return file;
    }
    return std::nullopt;
}

void DirectoryNode::RecordIssue(std::string path, bool permissionDenied)
{
    ScanIssues* issues = m_issues.load(std::memory_order_acquire);
    if (!issues) {
        auto made = std::make_unique<ScanIssues>();
        // Normally only the listing worker gets here; the exchange keeps a racing second
        // recorder from leaking or losing an issue list all the same.
        if (m_issues.compare_exchange_strong(issues, made.get(), std::memory_order_acq_rel,
                                             std::memory_order_acquire))
            issues = made.release();
    }
    issues->RecordInaccessible(std::move(path), permissionDenied);
}

void DirectoryNode::Accumulate(std::int64_t deltaBytes, std::int64_t deltaItems)
{
    std::lock_guard lock(m_tree->totalsMutex);
    AccumulateLocked(deltaBytes, deltaItems);
}

void DirectoryNode::AccumulateLocked(std::int64_t deltaBytes, std::int64_t deltaItems)
{
    for (DirectoryNode* n = this; n; n = n->m_parent) {
        n->m_totalBytes.fetch_add(deltaBytes, std::memory_order_seq_cst);
        n->m_totalItems.fetch_add(deltaItems, std::memory_order_seq_cst);
        n->Updated.Raise(*n);
        if (n->m_detached)
            break;
    }
}

bool DirectoryNode::IsCountedLocked(std::string_view name) const
{
    return !m_uncountedNames || !m_uncountedNames->contains(std::string(name));
}

bool DirectoryNode::RemoveFile(std::string_view name)
{
    std::int64_t bytes = 0;
    std::int64_t items = 0;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_files.begin(), m_files.end(),
                               [&](const FileEntry& f) { return f.Name == name; });
        if (it == m_files.end())
            return false;
        if (IsCountedLocked(name)) {
            bytes = it->SizeBytes;
            items = it->SizeBytes > 0 ? 1 : 0;
        } else {
            m_uncountedNames->erase(std::string(name));
        }
        m_files.erase(it);
    }
    Accumulate(-bytes, -items);
    return true;
}

bool DirectoryNode::RemoveSubdirectory(DirectoryNode* child)
{
    if (!child)
        return false;
    std::lock_guard totalsLock(m_tree->totalsMutex);
    std::unique_ptr<DirectoryNode> removed;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_children.begin(), m_children.end(),
                               [&](const auto& c) { return c.get() == child; });
        if (it == m_children.end())
            return false;
        removed = std::move(*it);
        m_children.erase(it);
    }
    removed->m_detached = true;
    const std::int64_t bytes = removed->TotalBytes();
    const std::int64_t items = removed->TotalItems();
    {
        std::lock_guard parkedLock(m_tree->parkedMutex);
        m_tree->parked.push_back(std::move(removed));
    }
    AccumulateLocked(-bytes, -items);
    return true;
}

bool DirectoryNode::IsDetached() const
{
    std::lock_guard lock(m_tree->totalsMutex);
    return m_detached;
}

bool DirectoryNode::TryAddFile(FileEntry entry, bool counted)
{
    std::lock_guard lock(m_mutex);
    for (const FileEntry& file : m_files) {
        if (file.Name == entry.Name)
            return false;
    }
    if (!counted) {
        if (!m_uncountedNames)
            m_uncountedNames = std::make_unique<std::unordered_set<std::string>>();
        m_uncountedNames->insert(entry.Name);
    }
    m_files.push_back(std::move(entry));
    return true;
}

std::size_t DirectoryNode::AddFiles(std::vector<FileEntry>&& files,
                                    std::span<const std::size_t> uncountedIndices)
{
    std::lock_guard lock(m_mutex);

    // Which entries to keep: the first of each name not already stored.
    std::vector<bool> keep(files.size(), true);
    if (files.size() > 1 || !m_files.empty()) {
        std::unordered_set<std::string_view> seen;
        seen.reserve(m_files.size() + files.size());
        for (const FileEntry& file : m_files)
            seen.insert(file.Name);
        for (std::size_t i = 0; i < files.size(); ++i)
            keep[i] = seen.insert(files[i].Name).second;
    }
    for (std::size_t index : uncountedIndices) {
        if (index < files.size() && keep[index]) {
            if (!m_uncountedNames)
                m_uncountedNames = std::make_unique<std::unordered_set<std::string>>();
            m_uncountedNames->insert(files[index].Name);
        }
    }

    const std::size_t added = static_cast<std::size_t>(std::count(keep.begin(), keep.end(), true));
    if (m_files.empty())
        m_files.reserve(added); // exact: a listing is added once, so no growth slack
    else
        m_files.reserve(m_files.size() + added);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (keep[i])
            m_files.push_back(std::move(files[i]));
    }
    return added;
}

DirectoryNode* DirectoryNode::GetOrAddSubdirectory(std::string name)
{
    std::lock_guard lock(m_mutex);
    for (const auto& child : m_children) {
        if (child->m_name == name)
            return child.get();
    }
    m_children.push_back(std::make_unique<DirectoryNode>(std::move(name), this));
    return m_children.back().get();
}

std::vector<DirectoryNode*> DirectoryNode::GetOrAddSubdirectories(std::vector<std::string>&& names)
{
    std::lock_guard lock(m_mutex);
    std::vector<DirectoryNode*> result;
    result.reserve(names.size());
    if (m_children.empty() && names.size() <= 1) {
        for (std::string& name : names) {
            m_children.push_back(std::make_unique<DirectoryNode>(std::move(name), this));
            result.push_back(m_children.back().get());
        }
        return result;
    }
    std::unordered_map<std::string_view, DirectoryNode*> byName;
    byName.reserve(m_children.size() + names.size());
    for (const auto& child : m_children)
        byName.emplace(child->m_name, child.get());
    m_children.reserve(m_children.size() + names.size());
    for (std::string& name : names) {
        auto found = byName.find(name);
        if (found != byName.end()) {
            result.push_back(found->second);
            continue;
        }
        m_children.push_back(std::make_unique<DirectoryNode>(std::move(name), this));
        DirectoryNode* made = m_children.back().get();
        byName.emplace(made->m_name, made);
        result.push_back(made);
    }
    return result;
}

} // namespace harkel::core
