#include "UI/ViewModels/DirectoryNodeViewModel.h"

#include "Core/Model/DirectoryNode.h"
#include "Core/Platform/ByteFormatter.h"
#include "Core/Platform/LargeBlock.h"
#include "UI/ViewModels/ListRowViewModel.h"

#include <QFile>
#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <unordered_set>

namespace harkel::ui {

using core::DirectoryNode;

namespace {

// The rows of one list, side by side. A big list's rows lie in a block mapped from the system
// (huge pages where offered), which goes back to it with the list: a heap arena would keep the
// megabytes of a list of 100,000 rows after the list is gone.
class RowBlock
{
public:
    explicit RowBlock(std::size_t capacity) : m_capacity(capacity)
    {
        const std::size_t bytes = capacity * sizeof(ListRowViewModel);
        if (bytes >= core::LargeBlock::Granularity) {
            m_large.emplace(bytes);
            m_rows = reinterpret_cast<ListRowViewModel*>(m_large->Data());
        } else if (capacity > 0) {
            m_small = std::make_unique_for_overwrite<std::byte[]>(bytes);
            m_rows = reinterpret_cast<ListRowViewModel*>(m_small.get());
        }
    }
    ~RowBlock() { std::destroy(begin(), end()); }
    RowBlock(const RowBlock&) = delete;
    RowBlock& operator=(const RowBlock&) = delete;

    template <typename... Args> void Add(Args&&... args)
    {
        Q_ASSERT(m_size < m_capacity);
        ::new (m_rows + m_size) ListRowViewModel(std::forward<Args>(args)...);
        ++m_size;
    }
    std::size_t Size() const { return m_size; }
    ListRowViewModel* begin() { return std::launder(m_rows); }
    ListRowViewModel* end() { return std::launder(m_rows) + m_size; }

private:
    std::size_t m_capacity;
    std::size_t m_size = 0;
    ListRowViewModel* m_rows = nullptr;
    std::optional<core::LargeBlock> m_large;
    std::unique_ptr<std::byte[]> m_small;
};

} // namespace

DirectoryNodeViewModel::DirectoryNodeViewModel(std::shared_ptr<DirectoryNode> node)
    : m_node(std::move(node))
{}

DirectoryNodeViewModel::~DirectoryNodeViewModel()
{
    // Children held elsewhere (history, selection) outlive this one: they lose their parent.
    for (const Ptr& child : m_children) {
        child->m_parent = nullptr;
        child->m_row = -1;
    }
}

QString DirectoryNodeViewModel::Name() const
{
    if (m_name.isNull())
        m_name = QFile::decodeName(QByteArray::fromStdString(m_node->Name()));
    return m_name;
}

std::string DirectoryNodeViewModel::FullPath() const
{
    if (!m_fullPath)
        m_fullPath = std::make_unique<std::string>(m_node->FullPath());
    return *m_fullPath;
}

QString DirectoryNodeViewModel::DisplayPath() const
{
    return QFile::decodeName(QByteArray::fromStdString(FullPath()));
}

std::int64_t DirectoryNodeViewModel::TotalBytes() const
{
    return m_node->TotalBytes();
}

std::int64_t DirectoryNodeViewModel::TotalItems() const
{
    return m_node->TotalItems();
}

QString DirectoryNodeViewModel::TotalBytesFormatted() const
{
    return QString::fromStdString(core::ByteFormatter::Format(m_node->TotalBytes()));
}

bool DirectoryNodeViewModel::HasIssues() const
{
    return m_node->Issues() != nullptr;
}

core::ScanState DirectoryNodeViewModel::State() const
{
    return m_node->State();
}

bool DirectoryNodeViewModel::HasSubdirectories() const
{
    return m_node->SubdirectoryCount() > 0;
}

void DirectoryNodeViewModel::SetIsExpanded(bool value)
{
    SetField(m_isExpanded, value, IsExpandedProperty);
}

const std::vector<DirectoryNodeViewModel::Ptr>& DirectoryNodeViewModel::Children()
{
    if (!m_hasChildren) {
        const std::vector<DirectoryNode*> subdirectories = m_node->Subdirectories();
        m_children.reserve(subdirectories.size());
        for (DirectoryNode* subdirectory : subdirectories)
            m_children.push_back(MakeChild(subdirectory, static_cast<int>(m_children.size())));
        m_hasChildren = true;
    }
    return m_children;
}

DirectoryNodeViewModel::Ptr DirectoryNodeViewModel::MakeChild(DirectoryNode* node, int row)
{
    // Aliasing: the child shares the ownership of the tree's root, not a count of its own.
    auto child =
        std::make_shared<DirectoryNodeViewModel>(std::shared_ptr<DirectoryNode>(m_node, node));
    child->m_parent = this;
    child->m_row = row;
    return child;
}

std::vector<std::shared_ptr<ListRowViewModel>> DirectoryNodeViewModel::ListRows() const
{
    return BuildListRows(m_node);
}

std::vector<std::shared_ptr<ListRowViewModel>>
DirectoryNodeViewModel::BuildListRows(const std::shared_ptr<DirectoryNode>& directory)
{
    const std::int64_t parentTotal = directory->TotalBytes();
    const double divisor = parentTotal > 1 ? static_cast<double>(parentTotal) : 1.0;

    // Read every size once before sorting: the totals keep moving during a scan, and a sort
    // must see the same value for an entry every time it compares it.
    struct Subdirectory
    {
        DirectoryNode* node;
        std::int64_t bytes;
        std::int64_t items;
        bool hasIssues;
    };
    const std::vector<DirectoryNode*> nodes = directory->Subdirectories();
    std::vector<Subdirectory> subdirectories;
    subdirectories.reserve(nodes.size());
    for (DirectoryNode* node : nodes)
        subdirectories.push_back(
            {node, node->TotalBytes(), node->TotalItems(), node->Issues() != nullptr});
    std::stable_sort(
        subdirectories.begin(), subdirectories.end(),
        [](const Subdirectory& a, const Subdirectory& b) { return a.bytes > b.bytes; });

    struct File
    {
        std::string name;
        std::int64_t bytes;
    };
    std::vector<File> files;
    files.reserve(directory->FileCount()); // more may come meanwhile: only a hint
    directory->VisitFiles([&](const core::FileView& file) {
        files.push_back({std::string(file.Name), file.SizeBytes});
    });
    std::stable_sort(files.begin(), files.end(),
                     [](const File& a, const File& b) { return a.bytes > b.bytes; });

    // One allocation for all rows; each row handed out shares it.
    auto block = std::make_shared<RowBlock>(subdirectories.size() + files.size());
    for (const Subdirectory& s : subdirectories) {
        block->Add(s.node->Name(), directory, std::shared_ptr<DirectoryNode>(directory, s.node),
                   s.bytes, s.items, static_cast<double>(s.bytes) * 100.0 / divisor, true,
                   s.hasIssues);
    }
    for (File& f : files) {
        block->Add(std::move(f.name), directory, nullptr, f.bytes, 1,
                   static_cast<double>(f.bytes) * 100.0 / divisor, false, false);
    }

    std::vector<std::shared_ptr<ListRowViewModel>> rows;
    rows.reserve(block->Size());
    for (ListRowViewModel& row : *block)
        rows.emplace_back(block, &row);
    return rows;
}

void DirectoryNodeViewModel::Refresh()
{
    if (m_hasChildren && SyncChildren())
        OnPropertyChanged(ChildrenProperty);

    const std::int64_t bytes = m_node->TotalBytes();
    const std::int64_t items = m_node->TotalItems();
    const bool hasIssues = HasIssues();
    const core::ScanState state = m_node->State();
    const bool hasSubdirectories = HasSubdirectories();
    const bool first = !m_refreshed;
    const bool bytesChanged = first || bytes != m_lastBytes;
    const bool itemsChanged = first || items != m_lastItems;
    const bool issuesChanged = first || hasIssues != m_lastHasIssues;
    const bool stateChanged = first || state != m_lastState;
    // Apart from the totals: a directory's first subdirectories may hold nothing yet.
    const bool subdirectoriesChanged = first || hasSubdirectories != m_lastHasSubdirectories;
    m_refreshed = true;
    m_lastBytes = bytes;
    m_lastItems = items;
    m_lastHasIssues = hasIssues;
    m_lastState = state;
    m_lastHasSubdirectories = hasSubdirectories;
    if (bytesChanged)
        OnPropertyChanged(TotalBytesProperty);
    if (itemsChanged)
        OnPropertyChanged(TotalItemsProperty);
    if (bytesChanged)
        OnPropertyChanged(TotalBytesFormattedProperty);
    if (issuesChanged)
        OnPropertyChanged(HasIssuesProperty);
    if (stateChanged)
        OnPropertyChanged(StateProperty);
    if (subdirectoriesChanged)
        OnPropertyChanged(HasSubdirectoriesProperty);

    // A change of any entry's size shows in this directory's total, so comparing the total
    // keeps the rows live without rebuilding them when nothing moved.
    // A subdirectory whose listing failed changes neither: its warning mark is counted apart.
    const auto entries =
        static_cast<std::int64_t>(m_node->SubdirectoryCount() + m_node->FileCount());
    std::int64_t marked = 0;
    for (const DirectoryNode* child : m_node->Subdirectories())
        marked += child->Issues() != nullptr ? 1 : 0;
    if (entries != m_lastEntryCount || bytes != m_lastListedBytes ||
        marked != m_lastMarkedSubdirectories) {
        m_lastEntryCount = entries;
        m_lastListedBytes = bytes;
        m_lastMarkedSubdirectories = marked;
        OnPropertyChanged(ListRowsProperty);
    }
}

void DirectoryNodeViewModel::RefreshTreeBranch()
{
    // Top down without recursion: chains of made wrappers can be as deep as the tree.
    std::vector<Ptr> pending;
    Refresh();
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        pending.push_back(*it);
    while (!pending.empty()) {
        Ptr wrapper = std::move(pending.back());
        pending.pop_back();
        wrapper->Refresh();
        for (auto it = wrapper->m_children.rbegin(); it != wrapper->m_children.rend(); ++it)
            pending.push_back(*it);
    }
}

bool DirectoryNodeViewModel::SyncChildren()
{
    const std::vector<DirectoryNode*> snapshot = m_node->Subdirectories();
    const auto sameNode = [](const Ptr& child, DirectoryNode* node) {
        return child->m_node.get() == node;
    };

    // Common case during a scan: the known children are still there, in order, and maybe more
    // were added after them.
    const bool prefixKept =
        snapshot.size() >= m_children.size() &&
        std::equal(m_children.begin(), m_children.end(), snapshot.begin(), sameNode);
    if (prefixKept && snapshot.size() == m_children.size())
        return false;

    std::vector<DirectoryNode*> added;
    if (prefixKept) {
        added.assign(snapshot.begin() + static_cast<std::ptrdiff_t>(m_children.size()),
                     snapshot.end());
    } else {
        const std::unordered_set<DirectoryNode*> present(snapshot.begin(), snapshot.end());
        // Remove from the back, one block of adjacent removed children at a time.
        for (int i = static_cast<int>(m_children.size()) - 1; i >= 0; --i) {
            if (present.contains(m_children[static_cast<std::size_t>(i)]->m_node.get()))
                continue;
            const int last = i;
            while (i > 0 &&
                   !present.contains(m_children[static_cast<std::size_t>(i - 1)]->m_node.get()))
                --i;
            RemoveChildren(i, last);
        }
        std::unordered_set<DirectoryNode*> kept;
        for (const Ptr& child : m_children)
            kept.insert(child->m_node.get());
        for (DirectoryNode* node : snapshot) {
            if (!kept.contains(node))
                added.push_back(node);
        }
    }

    if (!added.empty()) {
        const int first = static_cast<int>(m_children.size());
        const int last = first + static_cast<int>(added.size()) - 1;
        emit ChildrenAboutToBeInserted(first, last);
        for (DirectoryNode* node : added)
            m_children.push_back(MakeChild(node, static_cast<int>(m_children.size())));
        emit ChildrenInserted(first, last);
    }
    return true;
}

void DirectoryNodeViewModel::RemoveChildren(int first, int last)
{
    emit ChildrenAboutToBeRemoved(first, last);
    const auto begin = m_children.begin() + first;
    const auto end = m_children.begin() + last + 1;
    // Kept alive until the removal has been announced in full.
    std::vector<Ptr> removed(std::make_move_iterator(begin), std::make_move_iterator(end));
    for (const Ptr& child : removed) {
        child->m_parent = nullptr;
        child->m_row = -1;
    }
    m_children.erase(begin, end);
    for (std::size_t row = static_cast<std::size_t>(first); row < m_children.size(); ++row)
        m_children[row]->m_row = static_cast<int>(row);
    emit ChildrenRemoved(first, last);
}

} // namespace harkel::ui
