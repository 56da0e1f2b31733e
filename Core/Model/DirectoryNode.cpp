#include "Core/Model/DirectoryNode.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <shared_mutex>

namespace harkel::core {
namespace {

// A quick hash of a name, eight bytes at a time: the names of one directory need spreading over
// a table, not strength.
std::size_t NameHash(std::string_view name)
{
    constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hash = name.size() * Multiplier;
    const char* at = name.data();
    std::size_t left = name.size();
    const auto mix = [&](std::uint64_t word) {
        hash = (hash ^ word) * Multiplier;
        hash ^= hash >> 29;
    };
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        mix(word);
    }
    if (left > 0) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < left; ++i)
            word |= std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
        mix(word);
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

// Up to this many names, a fresh batch is checked for repeats by comparing every pair, which
// is cheaper than filling an index.
constexpr std::size_t PairwiseLimit = 8;

// Spots repeated names in one batch: open addressing over positions in the batch, sized to a
// power of two at least twice the names it will hold, in the table the cursor keeps for the next
// batch (unless it is large). The names must stay in place while the index is used; one index at
// a time per cursor.
template <typename NameAt> class NameIndex
{
public:
    NameIndex(std::size_t capacity, TreeArena::Cursor& cursor, NameAt nameAt)
        : m_slots(capacity <= KeptCapacity ? cursor.IndexSlots() : m_ownSlots),
          m_nameAt(std::move(nameAt))
    {
        m_slots.assign(std::bit_ceil(std::max<std::size_t>(8, capacity * 2)), Empty);
    }

    // The position already holding this name, or nothing after recording this one's.
    std::optional<std::uint32_t> FindOrInsert(std::string_view name, std::uint32_t position)
    {
        const std::size_t mask = m_slots.size() - 1;
        const std::size_t hash = NameHash(name);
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
    static constexpr std::size_t KeptCapacity = 16384;

    std::vector<std::uint32_t> m_ownSlots;
    std::vector<std::uint32_t>& m_slots;
    NameAt m_nameAt;
};

// Where a name is kept for a record: inline names as they are, longer ones copied to the arena.
std::string_view StoreName(std::string_view name, TreeArena::Cursor& cursor)
{
    if (name.size() <= StoredFile::InlineLength)
        return name;
    char* const stored = cursor.AllocateBytes(name.size());
    std::memcpy(stored, name.data(), name.size());
    return {stored, name.size()};
}

// Adds delta to a total kept within 0 to the largest value: an addition past it stops there, a
// subtraction stops at 0 (after a saturated addition the total no longer knows what it lost).
// One compare-and-swap, as cheap as an atomic add where nobody else writes the total.
void AddClamped(std::atomic<std::int64_t>& total, std::int64_t delta)
{
    std::int64_t current = total.load(std::memory_order_relaxed);
    for (;;) {
        std::int64_t next = 0;
        if (__builtin_add_overflow(current, delta, &next))
            next = delta > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
        else if (next < 0)
            next = 0;
        if (total.compare_exchange_weak(current, next, std::memory_order_seq_cst,
                                        std::memory_order_relaxed))
            return;
    }
}

} // namespace

// State shared by all nodes of one tree.
struct DirectoryNode::Tree
{
    // Serialises Accumulate with RemoveSubdirectory, so a removal takes off exactly what has
    // reached the parent. Additions share it, so workers adding at once never wait for each
    // other (nor for one that was preempted while adding). Lock order: totals lock, then a
    // node's mutex.
    std::shared_mutex totalsMutex;

    std::mutex parkedMutex;
    std::vector<DirectoryNode*> parked; // removed subtrees, destroyed with the root

    TreeArena arena;

    mutable std::mutex rootMutex;
    std::optional<DirectoryIdentity> listedRoot; // guarded by rootMutex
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
    // Destroy the subtree without recursion: a plan or a deep disk tree can be thousands deep.
    // The nodes' memory stays with the arena, which the root frees last.
    std::vector<DirectoryNode*> pending = std::move(m_children);
    if (m_ownedTree) {
        pending.insert(pending.end(), m_ownedTree->parked.begin(), m_ownedTree->parked.end());
        m_ownedTree->parked.clear();
    }
    while (!pending.empty()) {
        DirectoryNode* node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->m_children.begin(), node->m_children.end());
        node->m_children.clear();
        node->~DirectoryNode();
    }
    delete m_issues.load(std::memory_order_acquire);
}

TreeArena& DirectoryNode::Arena() const
{
    return m_tree->arena;
}

DirectoryNode* DirectoryNode::MakeChild(std::string name, TreeArena::Cursor& cursor)
{
    void* const at = cursor.Allocate(sizeof(DirectoryNode), alignof(DirectoryNode));
    return new (at) DirectoryNode(std::move(name), this);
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

std::optional<DirectoryIdentity> DirectoryNode::ListedRootIdentity() const
{
    std::lock_guard lock(m_tree->rootMutex);
    return m_tree->listedRoot;
}

void DirectoryNode::SetListedRootIdentity(DirectoryIdentity identity)
{
    std::lock_guard lock(m_tree->rootMutex);
    m_tree->listedRoot = identity;
}

std::vector<DirectoryNode*> DirectoryNode::Subdirectories() const
{
    std::lock_guard lock(m_mutex);
    return m_children;
}

std::vector<FileEntry> DirectoryNode::Files() const
{
    std::lock_guard lock(m_mutex);
    std::vector<FileEntry> files;
    files.reserve(m_fileCount);
    for (const StoredFile& file : std::span(m_files, m_fileCount))
        files.push_back(file.ToEntry());
    return files;
}

std::size_t DirectoryNode::SubdirectoryCount() const
{
    std::lock_guard lock(m_mutex);
    return m_children.size();
}

std::size_t DirectoryNode::FileCount() const
{
    std::lock_guard lock(m_mutex);
    return m_fileCount;
}

DirectoryNode* DirectoryNode::FindSubdirectory(std::string_view name) const
{
    std::lock_guard lock(m_mutex);
    for (DirectoryNode* child : m_children) {
        if (child->m_name == name)
            return child;
    }
    return nullptr;
}

std::optional<FileEntry> DirectoryNode::FindFile(std::string_view name) const
{
    std::lock_guard lock(m_mutex);
    for (const StoredFile& file : std::span(m_files, m_fileCount)) {
        if (file.Name() == name)
            return file.ToEntry();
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
    std::shared_lock lock(m_tree->totalsMutex);
    AccumulateLocked(deltaBytes, deltaItems);
}

void DirectoryNode::AccumulateLocked(std::int64_t deltaBytes, std::int64_t deltaItems)
{
    for (DirectoryNode* n = this; n; n = n->m_parent) {
        AddClamped(n->m_totalBytes, deltaBytes);
        AddClamped(n->m_totalItems, deltaItems);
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
        StoredFile* const end = m_files + m_fileCount;
        StoredFile* const it =
            std::find_if(m_files, end, [&](const StoredFile& f) { return f.Name() == name; });
        if (it == end)
            return false;
        if (IsCountedLocked(name)) {
            bytes = it->SizeBytes;
            items = it->SizeBytes > 0 ? 1 : 0;
        } else {
            m_uncountedNames->erase(std::string(name));
        }
        std::memmove(static_cast<void*>(it), it + 1,
                     static_cast<std::size_t>(end - it - 1) * sizeof(StoredFile));
        --m_fileCount;
    }
    Accumulate(-bytes, -items);
    return true;
}

bool DirectoryNode::RemoveSubdirectory(DirectoryNode* child)
{
    if (!child)
        return false;
    std::lock_guard totalsLock(m_tree->totalsMutex);
    DirectoryNode* removed = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find(m_children.begin(), m_children.end(), child);
        if (it == m_children.end())
            return false;
        removed = *it;
        m_children.erase(it);
    }
    removed->m_detached = true;
    const std::int64_t bytes = removed->TotalBytes();
    const std::int64_t items = removed->TotalItems();
    {
        std::lock_guard parkedLock(m_tree->parkedMutex);
        m_tree->parked.push_back(removed);
    }
    AccumulateLocked(-bytes, -items);
    return true;
}

bool DirectoryNode::IsDetached() const
{
    std::shared_lock lock(m_tree->totalsMutex);
    return m_detached;
}

bool DirectoryNode::TryAddFile(FileEntry entry, bool counted)
{
    std::lock_guard lock(m_mutex);
    for (const StoredFile& file : std::span(m_files, m_fileCount)) {
        if (file.Name() == entry.Name)
            return false;
    }
    std::lock_guard arenaLock(m_tree->arena.SharedMutex);
    TreeArena::Cursor& cursor = m_tree->arena.Shared();
    if (m_fileCount == m_fileCapacity) {
        const std::uint32_t capacity = std::max<std::uint32_t>(4, m_fileCapacity * 2);
        auto* grown = static_cast<StoredFile*>(cursor.Allocate(capacity * sizeof(StoredFile)));
        if (m_fileCount > 0)
            std::memcpy(static_cast<void*>(grown), m_files, m_fileCount * sizeof(StoredFile));
        m_files = grown;
        m_fileCapacity = capacity;
    }
    if (!counted) {
        if (!m_uncountedNames)
            m_uncountedNames = std::make_unique<std::unordered_set<std::string>>();
        m_uncountedNames->insert(entry.Name);
    }
    new (m_files + m_fileCount)
        StoredFile(StoreName(entry.Name, cursor), entry.SizeBytes, entry.LastModified);
    ++m_fileCount;
    return true;
}

std::size_t DirectoryNode::AddFiles(std::vector<FileEntry>&& files,
                                    std::span<const std::size_t> uncountedIndices)
{
    std::lock_guard lock(m_mutex);
    std::lock_guard arenaLock(m_tree->arena.SharedMutex);
    TreeArena::Cursor& cursor = m_tree->arena.Shared();
    auto* batch = static_cast<StoredFile*>(cursor.Allocate(files.size() * sizeof(StoredFile)));
    for (std::size_t i = 0; i < files.size(); ++i)
        new (batch + i)
            StoredFile(StoreName(files[i].Name, cursor), files[i].SizeBytes, files[i].LastModified);
    return MergeLocked(batch, files.size(), uncountedIndices, cursor);
}

std::size_t DirectoryNode::AddListedFiles(std::span<StoredFile> files,
                                          std::span<const std::size_t> uncountedIndices,
                                          TreeArena::Cursor& cursor)
{
    std::lock_guard lock(m_mutex);
    return MergeLocked(files.data(), files.size(), uncountedIndices, cursor);
}

std::size_t DirectoryNode::MergeLocked(StoredFile* files, std::size_t count,
                                       std::span<const std::size_t> uncountedIndices,
                                       TreeArena::Cursor& cursor)
{
    const std::size_t existing = m_fileCount;

    // Positions in files of names already stored or repeated earlier in the batch (ascending).
    std::vector<std::size_t> repeated;
    if (existing == 0 && count <= PairwiseLimit) {
        for (std::size_t i = 1; i < count; ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (files[i].HasSameName(files[j])) {
                    repeated.push_back(i);
                    break;
                }
            }
        }
    } else {
        NameIndex index(existing + count, cursor, [&](std::uint32_t at) -> std::string_view {
            return at < existing ? m_files[at].Name() : files[at - existing].Name();
        });
        for (std::size_t i = 0; i < existing; ++i)
            index.FindOrInsert(m_files[i].Name(), static_cast<std::uint32_t>(i));
        for (std::size_t i = 0; i < count; ++i) {
            if (index.FindOrInsert(files[i].Name(), static_cast<std::uint32_t>(existing + i)))
                repeated.push_back(i);
        }
    }
    const auto kept = [&](std::size_t i) {
        return !std::binary_search(repeated.begin(), repeated.end(), i);
    };
    for (std::size_t index : uncountedIndices) {
        if (index < count && kept(index)) {
            if (!m_uncountedNames)
                m_uncountedNames = std::make_unique<std::unordered_set<std::string>>();
            m_uncountedNames->emplace(files[index].Name());
        }
    }

    const std::size_t added = count - repeated.size();
    if (existing == 0) {
        // The common case: one listing, taken over where it lies.
        if (!repeated.empty()) {
            std::size_t to = 0;
            for (std::size_t i = 0; i < count; ++i) {
                if (kept(i))
                    files[to++] = files[i];
            }
        }
        m_files = files;
        m_fileCount = static_cast<std::uint32_t>(added);
        m_fileCapacity = m_fileCount;
        return added;
    }
    if (m_fileCapacity - existing < added) {
        const std::size_t capacity = existing + added;
        auto* grown = static_cast<StoredFile*>(cursor.Allocate(capacity * sizeof(StoredFile)));
        std::memcpy(static_cast<void*>(grown), m_files, existing * sizeof(StoredFile));
        m_files = grown;
        m_fileCapacity = static_cast<std::uint32_t>(capacity);
    }
    std::size_t to = existing;
    for (std::size_t i = 0; i < count; ++i) {
        if (kept(i))
            m_files[to++] = files[i];
    }
    m_fileCount = static_cast<std::uint32_t>(to);
    return added;
}

DirectoryNode* DirectoryNode::GetOrAddSubdirectory(std::string name)
{
    std::lock_guard lock(m_mutex);
    for (DirectoryNode* child : m_children) {
        if (child->m_name == name)
            return child;
    }
    std::lock_guard arenaLock(m_tree->arena.SharedMutex);
    m_children.push_back(MakeChild(std::move(name), m_tree->arena.Shared()));
    return m_children.back();
}

std::vector<DirectoryNode*>
DirectoryNode::GetOrAddSubdirectories(const std::vector<std::string>& names)
{
    const std::vector<std::string_view> views(names.begin(), names.end());
    std::vector<DirectoryNode*> nodes;
    GetOrAddSubdirectories(views, nodes);
    return nodes;
}

void DirectoryNode::GetOrAddSubdirectories(std::span<const std::string_view> names,
                                           std::vector<DirectoryNode*>& nodes,
                                           TreeArena::Cursor* cursor)
{
    nodes.clear();
    nodes.reserve(names.size());
    std::lock_guard lock(m_mutex);
    std::unique_lock<std::mutex> arenaLock;
    if (!cursor) {
        arenaLock = std::unique_lock(m_tree->arena.SharedMutex);
        cursor = &m_tree->arena.Shared();
    }
    m_children.reserve(m_children.size() + names.size());
    if (m_children.empty() && names.size() <= PairwiseLimit) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto first = std::find(names.begin(), names.begin() + i, names[i]);
            if (first != names.begin() + i) {
                nodes.push_back(nodes[static_cast<std::size_t>(first - names.begin())]);
                continue;
            }
            m_children.push_back(MakeChild(std::string(names[i]), *cursor));
            nodes.push_back(m_children.back());
        }
        return;
    }
    // Node names never move, so the index can point into the children as they are made; the name
    // being looked up stands at the next position until its node is made.
    std::string_view candidate;
    NameIndex index(
        m_children.size() + names.size(), *cursor, [&](std::uint32_t at) -> std::string_view {
            return at < m_children.size() ? std::string_view(m_children[at]->m_name) : candidate;
        });
    for (std::size_t i = 0; i < m_children.size(); ++i)
        index.FindOrInsert(m_children[i]->m_name, static_cast<std::uint32_t>(i));
    for (const std::string_view name : names) {
        candidate = name;
        if (auto found = index.FindOrInsert(name, static_cast<std::uint32_t>(m_children.size()))) {
            nodes.push_back(m_children[*found]);
            continue;
        }
        m_children.push_back(MakeChild(std::string(name), *cursor));
        nodes.push_back(m_children.back());
    }
}

} // namespace harkel::core
