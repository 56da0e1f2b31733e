#pragma once

#include "Core/Model/DirectoryIdentity.h"
#include "Core/Model/FileEntry.h"
#include "Core/Model/ScanIssues.h"
#include "Core/Model/ScanState.h"
#include "Core/Model/StoredFile.h"
#include "Core/Model/TreeArena.h"
#include "Core/Platform/Event.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace harkel::core {

// One directory of the live size tree.
//
// Thread contract:
// - Totals: any thread; additions only through Accumulate, which serialises with subtree removal
//   on the tree's totals lock: additions hold it shared (so they never wait for each other, only
//   for a removal), a removal holds it alone.
// - Files and subdirectories: written by the worker that lists this directory and by the UI
//   thread after a delete; readers take snapshots under the node's mutex (copy only).
// - State and Issues: written by the one worker listing this directory; read anywhere.
//
// Ownership: the root owns the tree. Every other node lives in the tree's arena and is destroyed
// by the root; Parent is a raw, non-owning pointer. A removed subtree is parked in the tree
// rather than destroyed, so a node stays valid as long as its root lives: whatever may outlive a
// scan holds the root through a shared owner (aliasing shared_ptrs to inner nodes are fine).
// Destruction is iterative, so depth costs no stack.
//
// Memory: nodes, file records (32 bytes each, names of up to 15 bytes inline) and longer names
// all lie in the tree's arena, one exactly sized record array per listed directory; the rarely
// used parts (issues, names of uncounted files) are allocated only when needed.
class DirectoryNode
{
public:
    DirectoryNode(std::string name, DirectoryNode* parent);
    ~DirectoryNode();
    DirectoryNode(const DirectoryNode&) = delete;
    DirectoryNode& operator=(const DirectoryNode&) = delete;

    // The root holds the root path exactly as the scan was given it.
    const std::string& Name() const { return m_name; }
    DirectoryNode* Parent() const { return m_parent; }

    // The names from the root down, joined by "/" (none added after a part ending in "/").
    std::string FullPath() const;

    // The device and inode of the folder the scan listed as this tree's root, when the file
    // system told them; the same for every node of the tree. A delete checks that the root path
    // still leads there. Set by the scan; any thread.
    std::optional<DirectoryIdentity> ListedRootIdentity() const;
    void SetListedRootIdentity(DirectoryIdentity identity);

    // Snapshots, in no particular order.
    std::vector<DirectoryNode*> Subdirectories() const;
    std::vector<FileEntry> Files() const;
    std::size_t SubdirectoryCount() const;
    std::size_t FileCount() const;
    DirectoryNode* FindSubdirectory(std::string_view name) const;
    std::optional<FileEntry> FindFile(std::string_view name) const;

    // Calls visit(const FileView&) for each file while holding the node's mutex: cheaper than a
    // snapshot for readers that need only a few fields. visit must not touch this node.
    template <typename Visit> void VisitFiles(Visit&& visit) const
    {
        std::lock_guard lock(m_mutex);
        for (const StoredFile& file : std::span(m_files, m_fileCount)) {
            const FileView view = file.View();
            visit(view);
        }
    }

    std::int64_t TotalBytes() const { return m_totalBytes.load(std::memory_order_seq_cst); }
    std::int64_t TotalItems() const { return m_totalItems.load(std::memory_order_seq_cst); }

    ScanState State() const { return m_state.load(std::memory_order_acquire); }
    void SetState(ScanState state) { m_state.store(state, std::memory_order_release); }

    // Null until the first issue of this directory was recorded.
    ScanIssues* Issues() const { return m_issues.load(std::memory_order_acquire); }
    void RecordIssue(std::string path, bool permissionDenied);

    // Raised on every change of this node's totals, on the thread that changed them, while the
    // tree's totals lock is held (shared: raises from several threads may overlap): handlers must
    // be quick, thread-safe, and must not change the tree.
    Event<DirectoryNode&> Updated;

    // Adds the deltas to this node and every ancestor, raising Updated on each, bottom up. A
    // total never leaves 0 to the largest value: an addition past it stays there, a subtraction
    // below 0 stays at 0. Stops
    // after a node that was removed from its parent, so a removed subtree that is still being
    // scanned no longer adds to its former ancestors. A handler that throws ends the walk there.
    void Accumulate(std::int64_t deltaBytes, std::int64_t deltaItems);

    // Removes the file and takes off what the scan counted for it (nothing for a hard link that
    // was counted under another name). False when there is no such file.
    bool RemoveFile(std::string_view name);

    // Removes this very child (identity) and takes its totals off this node and its ancestors.
    // The child keeps its totals, maps and Parent, and stays valid (parked in the tree).
    bool RemoveSubdirectory(DirectoryNode* child);

    // True once the node was removed from its parent.
    bool IsDetached() const;

    // --- Writers: the worker listing this directory ---

    // Adds the file if its name is absent; counted says whether the scan counted it.
    // Linear in the number of files: use AddFiles for a whole listing.
    bool TryAddFile(FileEntry entry, bool counted = true);

    // Adds the files of one listing; a name already present (or repeated in the batch) keeps its
    // first entry. uncountedIndices are positions in files of entries the scan did not count.
    // Returns how many were added.
    std::size_t AddFiles(std::vector<FileEntry>&& files,
                         std::span<const std::size_t> uncountedIndices = {});

    // The child of that name, made (with this node as parent) when absent.
    // Linear in the number of children: use GetOrAddSubdirectories for a whole listing.
    DirectoryNode* GetOrAddSubdirectory(std::string name);

    // GetOrAddSubdirectory for each name, in order; the result holds one node per name.
    std::vector<DirectoryNode*> GetOrAddSubdirectories(const std::vector<std::string>& names);
    // The same into nodes (replacing what it held). New nodes are made from the cursor when one
    // is given (it must be of this tree's arena).
    void GetOrAddSubdirectories(std::span<const std::string_view> names,
                                std::vector<DirectoryNode*>& nodes,
                                TreeArena::Cursor* cursor = nullptr);

    // Takes over one listing's records, which lie in this tree's arena (put there through the
    // cursor, which also serves any merge): like AddFiles, a name already present or repeated
    // keeps its first entry. Returns how many were added.
    std::size_t AddListedFiles(std::span<StoredFile> files,
                               std::span<const std::size_t> uncountedIndices,
                               TreeArena::Cursor& cursor);

    // The arena of this node's tree, for writers that store records in it.
    TreeArena& Arena() const;

private:
    struct Tree;

    bool IsCountedLocked(std::string_view name) const;
    void AccumulateLocked(std::int64_t deltaBytes, std::int64_t deltaItems);
    std::size_t MergeLocked(StoredFile* files, std::size_t count,
                            std::span<const std::size_t> uncountedIndices,
                            TreeArena::Cursor& cursor);
    DirectoryNode* MakeChild(std::string name, TreeArena::Cursor& cursor);

    std::string m_name;
    DirectoryNode* m_parent; // not owning
    Tree* m_tree;            // shared by every node of the tree; owned by the root

    mutable std::mutex m_mutex;    // guards the files, children and uncounted names
    StoredFile* m_files = nullptr; // in the arena
    std::uint32_t m_fileCount = 0;
    std::uint32_t m_fileCapacity = 0;
    std::vector<DirectoryNode*> m_children;                            // in the arena
    std::unique_ptr<std::unordered_set<std::string>> m_uncountedNames; // rare: repeated hard links

    std::atomic<std::int64_t> m_totalBytes{0};
    std::atomic<std::int64_t> m_totalItems{0};
    std::atomic<ScanState> m_state{ScanState::Pending};
    bool m_detached = false; // written under the totals lock held alone, read under it shared
    std::atomic<ScanIssues*> m_issues{nullptr}; // owned
    std::unique_ptr<Tree> m_ownedTree;          // root only
};

} // namespace harkel::core
