#include "Core/Model/DirectoryNode.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>

namespace harkel::core {
namespace {

// Spots repeated names in one batch with a single allocation: open addressing over positions
// in the batch, sized to a power of two at least twice the names it will hold. The names must
// stay in place while the index is used.
template <typename NameAt> class NameIndex
{
public:
    NameIndex(std::size_t capacity, NameAt nameAt)
        : m_slots(std::bit_ceil(std::max<std::size_t>(8, capacity * 2)), Empty),
          m_nameAt(std::move(nameAt))
    {}

    // The position already holding this name, or nothing after recording this one's.
    std::optional<std::uint32_t> FindOrInsert(std::string_view name, std::uint32_t position)
    {
        const std::size_t mask = m_slots.size() - 1;
        const std::size_t hash = std::hash<std::string_view>{}(name);
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            if (m_slots[slot] == Empty) {
                m_slots[slot] = position;
                return std::nullopt;
            }
            if (m_nameAt(m_slots[slot]) == name)
                return m_slots[slot];
        }
    }

private:
    static constexpr std::uint32_t Empty = UINT32_MAX;
    std::vector<std::uint32_t> m_slots;
    NameAt m_nameAt;
};

} // namespace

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
    const std::size_t existing = m_files.size();

    // Positions in files of names already stored or repeated earlier in the batch (ascending).
    std::vector<std::size_t> repeated;
    if (files.size() > 1 || existing > 0) {
        NameIndex index(existing + files.size(), [&](std::uint32_t at) -> std::string_view {
            return at < existing ? m_files[at].Name : files[at - existing].Name;
        });
        for (std::size_t i = 0; i < existing; ++i)
            index.FindOrInsert(m_files[i].Name, static_cast<std::uint32_t>(i));
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (index.FindOrInsert(files[i].Name, static_cast<std::uint32_t>(existing + i)))
                repeated.push_back(i);
        }
    }
    const auto kept = [&](std::size_t i) {
        return !std::binary_search(repeated.begin(), repeated.end(), i);
    };
    for (std::size_t index : uncountedIndices) {
        if (index < files.size() && kept(index)) {
            if (!m_uncountedNames)
                m_uncountedNames = std::make_unique<std::unordered_set<std::string>>();
            m_uncountedNames->insert(files[index].Name);
        }
    }

    const std::size_t added = files.size() - repeated.size();
    if (existing == 0 && repeated.empty()) {
        m_files = std::move(files); // the common case: one listing, taken over whole
        return added;
    }
    m_files.reserve(existing + added);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (kept(i))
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
    // Node names never move, so the index can point into the children as they are made.
    NameIndex index(m_children.size() + names.size(),
                    [&](std::uint32_t at) -> std::string_view { return m_children[at]->m_name; });
    for (std::size_t i = 0; i < m_children.size(); ++i)
        index.FindOrInsert(m_children[i]->m_name, static_cast<std::uint32_t>(i));
    m_children.reserve(m_children.size() + names.size());
    for (std::string& name : names) {
        auto made = std::make_unique<DirectoryNode>(std::move(name), this);
        if (auto found =
                index.FindOrInsert(made->m_name, static_cast<std::uint32_t>(m_children.size()))) {
            result.push_back(m_children[*found].get());
            continue;
        }
        m_children.push_back(std::move(made));
        result.push_back(m_children.back().get());
    }
    return result;
}

} // namespace harkel::core
