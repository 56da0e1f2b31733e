#include "UI/ViewModels/ListRowsModel.h"

#include "UI/ViewModels/ListRowViewModel.h"

#include <bit>
#include <cstdint>
#include <string_view>

namespace harkel::ui {
namespace {

using RowList = std::vector<ListRowsModel::RowPtr>;

// An entry of one directory is its name and kind (a file and a subdirectory may share a name).
bool SameEntry(const ListRowViewModel& a, const ListRowViewModel& b)
{
    return a.IsDirectory() == b.IsDirectory() && a.NameBytes() == b.NameBytes();
}

std::size_t HashEntry(const ListRowViewModel& row)
{
    return std::hash<std::string_view>()(row.NameBytes()) ^
           static_cast<std::size_t>(row.IsDirectory());
}

bool SameEntries(const RowList& a, const RowList& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!SameEntry(*a[i], *b[i]))
            return false;
    }
    return true;
}

// Where each entry of a row list stands: an open-addressing table of positions, so indexing a
// list of hundreds of thousands of rows costs no allocation per row. The list must outlive it
// unchanged.
class EntryIndex
{
public:
    explicit EntryIndex(const RowList& rows) : m_rows(rows)
    {
        const std::size_t capacity = std::bit_ceil(rows.size() * 2 + 2);
        m_mask = capacity - 1;
        m_slots.assign(capacity, Slot{});
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::size_t hash = HashEntry(*rows[i]);
            std::size_t slot = hash & m_mask;
            while (m_slots[slot].position != Empty)
                slot = (slot + 1) & m_mask;
            m_slots[slot] = {hash, static_cast<std::uint32_t>(i)};
        }
    }

    // The position of the same entry as row; -1 when the list has none.
    int Find(const ListRowViewModel& row) const
    {
        const std::size_t hash = HashEntry(row);
        for (std::size_t slot = hash & m_mask; m_slots[slot].position != Empty;
             slot = (slot + 1) & m_mask) {
            const Slot& s = m_slots[slot];
            if (s.hash == hash && SameEntry(*m_rows[s.position], row))
                return static_cast<int>(s.position);
        }
        return -1;
    }
    bool Contains(const ListRowViewModel& row) const { return Find(row) >= 0; }

private:
    static constexpr std::uint32_t Empty = 0xffffffffu;
    struct Slot
    {
        std::size_t hash = 0;
        std::uint32_t position = Empty;
    };

    const RowList& m_rows;
    std::size_t m_mask = 0;
    std::vector<Slot> m_slots;
};

} // namespace

ListRowsModel::ListRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

ListRowsModel::~ListRowsModel() = default;

void ListRowsModel::SetRows(std::vector<RowPtr> rows)
{
    const bool sameDirectory =
        !m_rows.empty() && !rows.empty() && m_rows.front()->Parent() == rows.front()->Parent();
    if (sameDirectory) {
        Merge(std::move(rows));
    } else if (m_rows.empty() && !rows.empty()) {
        beginInsertRows({}, 0, static_cast<int>(rows.size()) - 1);
        m_rows = std::move(rows);
        endInsertRows();
    } else if (rows.empty() && !m_rows.empty()) {
        beginRemoveRows({}, 0, static_cast<int>(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    } else if (!rows.empty()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
}

void ListRowsModel::Merge(std::vector<RowPtr> rows)
{
    if (SameEntries(m_rows, rows)) {
        m_rows = std::move(rows);
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    const EntryIndex wanted(rows);

    // Vanished entries leave first, in blocks, from the back so earlier rows keep their place.
    for (int i = rowCount() - 1; i >= 0; --i) {
        if (wanted.Contains(*m_rows[static_cast<std::size_t>(i)]))
            continue;
        const int last = i;
        while (i > 0 && !wanted.Contains(*m_rows[static_cast<std::size_t>(i - 1)]))
            --i;
        beginRemoveRows({}, i, last);
        m_rows.erase(m_rows.begin() + i, m_rows.begin() + last + 1);
        endRemoveRows();
    }

    // Every entry left is wanted, so fewer rows than wanted means new entries: they join at
    // the end, as one block.
    if (m_rows.size() < rows.size()) {
        const EntryIndex present(m_rows);
        std::vector<RowPtr> added;
        for (const RowPtr& row : rows) {
            if (!present.Contains(*row))
                added.push_back(row);
        }
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
        m_rows.insert(m_rows.end(), added.begin(), added.end());
        endInsertRows();
    }

    // The same entries now; put them in the new list's order and take its values.
    if (SameEntries(m_rows, rows)) {
        m_rows = std::move(rows);
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& old : persistent)
        moved.append(
            index(wanted.Find(*m_rows[static_cast<std::size_t>(old.row())]), old.column()));
    m_rows = std::move(rows);
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

ListRowsModel::RowPtr ListRowsModel::RowAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return m_rows[static_cast<std::size_t>(row)];
}

int ListRowsModel::IndexOf(const ListRowViewModel& row) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const ListRowViewModel& candidate = *m_rows[i];
        if (&candidate == &row || (candidate.Parent() == row.Parent() && SameEntry(candidate, row)))
            return static_cast<int>(i);
    }
    return -1;
}

QString ListRowsModel::SortKey(int column)
{
    switch (column) {
    case NameColumn:
        return QStringLiteral("Name");
    case SizeColumn:
        return QStringLiteral("SizeBytes");
    case ItemsColumn:
        return QStringLiteral("ItemCount");
    case PercentColumn:
        return QStringLiteral("PercentOfParent");
    default:
        return {};
    }
}

int ListRowsModel::ColumnForSortKey(const QString& key)
{
    for (int column = 0; column < ColumnCount; ++column) {
        if (SortKey(column) == key)
            return column;
    }
    return -1;
}

int ListRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ListRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ListRowsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RowPtr& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case NameColumn:
            return row->Name();
        case SizeColumn:
            return row->SizeFormatted();
        case ItemsColumn:
            return QString::number(row->ListItemCount());
        case PercentColumn:
            return row->PercentFormatted();
        }
        break;
    case SortRole:
        switch (index.column()) {
        case NameColumn:
            return row->Name();
        case SizeColumn:
            return QVariant::fromValue<qint64>(row->SizeBytes());
        case ItemsColumn:
            return QVariant::fromValue<qint64>(row->ListItemCount());
        case PercentColumn:
            return row->PercentOfParent();
        }
        break;
    case RowRole:
        return QVariant::fromValue(row);
    case HasIssuesRole:
        return row->HasIssues();
    case PercentOfParentRole:
        return row->PercentOfParent();
    }
    return {};
}

QVariant ListRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case SizeColumn:
        return QStringLiteral("Size");
    case ItemsColumn:
        return QStringLiteral("Items");
    case PercentColumn:
        return QStringLiteral("%");
    }
    return {};
}

} // namespace harkel::ui
