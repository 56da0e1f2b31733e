#include "UI/ViewModels/ListRowsModel.h"

#include "UI/ViewModels/ListRowViewModel.h"

#include <string_view>
#include <unordered_map>

namespace harkel::ui {
namespace {

// An entry of one directory: a file and a subdirectory may share a name.
struct EntryKey
{
    std::string_view name;
    bool isDirectory;

    bool operator==(const EntryKey&) const = default;
};

struct EntryKeyHash
{
    std::size_t operator()(const EntryKey& key) const
    {
        return std::hash<std::string_view>()(key.name) ^ static_cast<std::size_t>(key.isDirectory);
    }
};

EntryKey KeyOf(const ListRowViewModel& row)
{
    return {row.NameBytes(), row.IsDirectory()};
}

using EntryIndex = std::unordered_map<EntryKey, int, EntryKeyHash>;

EntryIndex IndexRows(const std::vector<ListRowsModel::RowPtr>& rows)
{
    EntryIndex index;
    index.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        index.emplace(KeyOf(*rows[i]), static_cast<int>(i));
    return index;
}

bool SameEntries(const std::vector<ListRowsModel::RowPtr>& a,
                 const std::vector<ListRowsModel::RowPtr>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(KeyOf(*a[i]) == KeyOf(*b[i])))
            return false;
    }
    return true;
}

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

    // Vanished entries leave first, in blocks, from the back so earlier rows keep their place.
    {
        const EntryIndex wanted = IndexRows(rows);
        for (int i = rowCount() - 1; i >= 0; --i) {
            if (wanted.contains(KeyOf(*m_rows[static_cast<std::size_t>(i)])))
                continue;
            const int last = i;
            while (i > 0 && !wanted.contains(KeyOf(*m_rows[static_cast<std::size_t>(i - 1)])))
                --i;
            beginRemoveRows({}, i, last);
            m_rows.erase(m_rows.begin() + i, m_rows.begin() + last + 1);
            endRemoveRows();
        }
    }

    // New entries join at the end, as one block.
    {
        const EntryIndex present = IndexRows(m_rows);
        std::vector<RowPtr> added;
        for (const RowPtr& row : rows) {
            if (!present.contains(KeyOf(*row)))
                added.push_back(row);
        }
        if (!added.empty()) {
            const int first = rowCount();
            beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
            m_rows.insert(m_rows.end(), added.begin(), added.end());
            endInsertRows();
        }
    }

    // Same entries now; put them in the new list's order and take its values.
    if (SameEntries(m_rows, rows)) {
        m_rows = std::move(rows);
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const EntryIndex target = IndexRows(rows);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& old : persistent) {
        const int row = target.at(KeyOf(*m_rows[static_cast<std::size_t>(old.row())]));
        moved.append(index(row, old.column()));
    }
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
        if (&candidate == &row ||
            (candidate.Parent() == row.Parent() && KeyOf(candidate) == KeyOf(row)))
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
