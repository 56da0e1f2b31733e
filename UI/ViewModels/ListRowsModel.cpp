#include "UI/ViewModels/ListRowsModel.h"

#include "Core/Model/DirectoryNode.h"
#include "UI/Util/BulkWorkThread.h"
#include "UI/Util/FatalErrorHandler.h"
#include "UI/Util/PoolJob.h"
#include "UI/ViewModels/DirectoryNodeViewModel.h"
#include "UI/ViewModels/ListRowViewModel.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>

namespace harkel::ui {
namespace {

using RowPtr = ListRowsModel::RowPtr;
using RowList = ListRowsModel::RowList;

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
// list of hundreds of thousands of rows costs no allocation per row. Immutable once built.
class EntryIndex
{
public:
    explicit EntryIndex(std::shared_ptr<const RowList> list) : m_list(std::move(list))
    {
        const RowList& rows = *m_list;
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
            if (s.hash == hash && SameEntry(*(*m_list)[s.position], row))
                return static_cast<int>(s.position);
        }
        return -1;
    }

private:
    static constexpr std::uint32_t Empty = 0xffffffffu;
    struct Slot
    {
        std::size_t hash = 0;
        std::uint32_t position = Empty;
    };

    std::shared_ptr<const RowList> m_list;
    std::size_t m_mask = 0;
    std::vector<Slot> m_slots;
};

// Sorts rows by a column, stable (equal keys keep their order in rows), names by the
// collation of locale. Column -1 puts them in their own order: subdirectories, then files,
// each largest first. Thread-safe: reads only the rows' immutable members (never Name(), whose
// cache the UI thread may be filling).
void SortRows(RowList& rows, int column, Qt::SortOrder order, const QLocale& locale)
{
    const bool descending = order == Qt::DescendingOrder;
    std::vector<std::uint32_t> positions(rows.size());
    std::iota(positions.begin(), positions.end(), 0u);
    const auto sortBy = [&](const auto& keys, auto less) {
        std::stable_sort(positions.begin(), positions.end(), [&](std::uint32_t a, std::uint32_t b) {
            return descending ? less(keys[b], keys[a]) : less(keys[a], keys[b]);
        });
    };
    switch (column) {
    case ListRowsModel::NameColumn: {
        // Capitals and small letters alike, and the numbers in names by their value: "file2"
        // before "file10".
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(true);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(rows.size());
        for (const RowPtr& row : rows)
            keys.push_back(
                collator.sortKey(QFile::decodeName(QByteArray::fromStdString(row->NameBytes()))));
        sortBy(keys, [](const QCollatorSortKey& a, const QCollatorSortKey& b) {
            return a.compare(b) < 0;
        });
        break;
    }
    case ListRowsModel::SizeColumn:
    case ListRowsModel::ItemsColumn: {
        std::vector<std::int64_t> keys;
        keys.reserve(rows.size());
        for (const RowPtr& row : rows)
            keys.push_back(column == ListRowsModel::SizeColumn ? row->SizeBytes()
                                                               : row->ListItemCount());
        sortBy(keys, std::less<>());
        break;
    }
    case ListRowsModel::PercentColumn: {
        std::vector<double> keys;
        keys.reserve(rows.size());
        for (const RowPtr& row : rows)
            keys.push_back(row->PercentOfParent());
        sortBy(keys, std::less<>());
        break;
    }
    default:
        std::stable_sort(positions.begin(), positions.end(), [&](std::uint32_t a, std::uint32_t b) {
            const ListRowViewModel& x = *rows[a];
            const ListRowViewModel& y = *rows[b];
            if (x.IsDirectory() != y.IsDirectory())
                return x.IsDirectory();
            return x.SizeBytes() > y.SizeBytes();
        });
        break;
    }
    RowList sorted;
    sorted.reserve(rows.size());
    for (std::uint32_t position : positions)
        sorted.push_back(std::move(rows[position]));
    rows = std::move(sorted);
}

// The locale names are sorted by: the collation of the user's locale (LC_COLLATE), as the file
// manager sorts. The C and POSIX locales have none but the order of code points, which puts
// every capital before every small letter: names then take the Unicode default order, which
// English uses unchanged.
QLocale NameCollation()
{
    const QLocale collation = QLocale().collation();
    return collation.language() == QLocale::C ? QLocale(QLocale::English) : collation;
}

// Lets a big list go on the bulk-work thread: freeing 100,000s of rows costs milliseconds. A
// list left for good (another directory) also gives the heap's free memory back; a list
// replaced by a new one of the same directory leaves it for the next.
void ReleaseLater(std::shared_ptr<const RowList> rows, bool leftForGood = false)
{
    if (rows.use_count() != 1 || rows->size() <= ListRowsModel::SynchronousLimit)
        return;
    PoolJob::Start([rows = std::move(rows)]() mutable { rows.reset(); }, BulkWorkThread::Pool());
    if (leftForGood)
        BulkWorkThread::ReturnFreeMemoryLater();
}

const std::shared_ptr<const RowList>& EmptyRows()
{
    static const auto empty = std::make_shared<const RowList>();
    return empty;
}

} // namespace

// A list ready to be put in: sorted, compared with the list it replaces (base, identity only:
// never dereferenced), and indexed by entry when the order changed.
struct ListRowsModel::Prepared
{
    std::shared_ptr<const RowList> rows;
    const RowList* base = nullptr;
    bool sameOrder = false; // the same entries as base, in the same order
    std::shared_ptr<const EntryIndex> index;

    // Thread-safe: base must stay alive and unchanged for the call.
    static Prepared Make(RowList rows, int column, Qt::SortOrder order, const QLocale& locale,
                         const RowList& base)
    {
        SortRows(rows, column, order, locale);
        Prepared prepared;
        prepared.rows = std::make_shared<const RowList>(std::move(rows));
        prepared.base = &base;
        prepared.sameOrder = SameEntries(base, *prepared.rows);
        if (!prepared.sameOrder)
            prepared.index = std::make_shared<const EntryIndex>(prepared.rows);
        return prepared;
    }
};

ListRowsModel::ListRowsModel(QObject* parent) : QAbstractTableModel(parent), m_rows(EmptyRows()) {}

ListRowsModel::~ListRowsModel()
{
    ReleaseLater(std::move(m_rows));
}

void ListRowsModel::ShowDirectory(std::shared_ptr<core::DirectoryNode> directory)
{
    if (directory && directory == m_directory) {
        Reload();
        return;
    }
    m_directory = std::move(directory);
    ++m_generation;
    if (!m_rows->empty()) {
        beginResetModel();
        ReleaseLater(std::exchange(m_rows, EmptyRows()), true);
        endResetModel();
    }
    if (m_directory)
        Rebuild();
}

void ListRowsModel::Reload()
{
    if (m_directory)
        Rebuild();
}

void ListRowsModel::SetRows(RowList rows)
{
    m_directory.reset();
    ++m_generation;
    const bool otherDirectory =
        !rows.empty() && !m_rows->empty() && rows.front()->Parent() != m_rows->front()->Parent();
    if (otherDirectory) {
        SortRows(rows, m_sortColumn, m_sortOrder, NameCollation());
        beginResetModel();
        ReleaseLater(std::exchange(m_rows, std::make_shared<const RowList>(std::move(rows))), true);
        endResetModel();
        return;
    }
    Apply(Prepared::Make(std::move(rows), m_sortColumn, m_sortOrder, NameCollation(), *m_rows));
}

void ListRowsModel::sort(int column, Qt::SortOrder order)
{
    column = column >= 0 && column < ColumnCount ? column : -1;
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    SetSortFields(column, order);
    emit SortChanged(m_sortColumn, m_sortOrder);
}

void ListRowsModel::ApplySort(int column, Qt::SortOrder order)
{
    column = column >= 0 && column < ColumnCount ? column : -1;
    if (column != m_sortColumn || order != m_sortOrder)
        SetSortFields(column, order);
}

void ListRowsModel::SetSortFields(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    ++m_generation;
    Rebuild();
}

void ListRowsModel::Rebuild()
{
    const std::size_t entries =
        m_directory ? m_directory->SubdirectoryCount() + m_directory->FileCount() : m_rows->size();
    if (entries > SynchronousLimit) {
        if (m_jobRunning)
            m_rebuildPending = true;
        else
            StartJob();
        return;
    }
    // A job still running was started for an earlier state: drop its result.
    ++m_generation;
    m_rebuildPending = false;
    RowList rows = m_directory ? DirectoryNodeViewModel::BuildListRows(m_directory) : *m_rows;
    Apply(Prepared::Make(std::move(rows), m_sortColumn, m_sortOrder, NameCollation(), *m_rows));
    emit Loaded();
}

void ListRowsModel::StartJob()
{
    m_jobRunning = true;
    m_rebuildPending = false;
    // The job holds the current list (base) and the directory; both are immutable to it. Its
    // result comes back through the application object, which outlives every job; the guard
    // drops it when this model is gone by then.
    PoolJob::Start(
        [guard = QPointer<ListRowsModel>(this), generation = m_generation, directory = m_directory,
         base = m_rows, column = m_sortColumn, order = m_sortOrder, locale = NameCollation()] {
            std::shared_ptr<const Prepared> prepared;
            std::exception_ptr error;
            try {
                RowList rows = directory ? DirectoryNodeViewModel::BuildListRows(directory) : *base;
                prepared = std::make_shared<const Prepared>(
                    Prepared::Make(std::move(rows), column, order, locale, *base));
            } catch (...) {
                error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, generation, prepared = std::move(prepared), error]() {
                    if (guard)
                        guard->OnJobDone(generation, prepared.get(), error);
                },
                Qt::QueuedConnection);
        },
        BulkWorkThread::Pool());
}

void ListRowsModel::OnJobDone(std::uint64_t generation, const Prepared* prepared,
                              const std::exception_ptr& error)
{
    m_jobRunning = false;
    try {
        if (error)
            std::rethrow_exception(error);
        if (generation == m_generation) {
            Apply(*prepared);
            emit Loaded();
        }
    } catch (...) {
        FatalErrorHandler::Report(FatalErrorHandler::MainLoopSource(), std::current_exception());
        return;
    }
    if (m_rebuildPending)
        Rebuild();
}

void ListRowsModel::Apply(const Prepared& prepared)
{
    std::shared_ptr<const RowList> old = m_rows;
    const auto count = static_cast<int>(prepared.rows->size());
    if (old->empty() && prepared.rows->empty())
        return;
    if (old->empty()) {
        beginInsertRows({}, 0, count - 1);
        m_rows = prepared.rows;
        endInsertRows();
    } else if (prepared.rows->empty()) {
        beginRemoveRows({}, 0, static_cast<int>(old->size()) - 1);
        m_rows = prepared.rows;
        endRemoveRows();
    } else if (prepared.sameOrder && prepared.base == old.get()) {
        m_rows = prepared.rows;
        emit dataChanged(index(0, 0), index(count - 1, ColumnCount - 1));
    } else {
        const std::shared_ptr<const EntryIndex> entries =
            prepared.index ? prepared.index : std::make_shared<const EntryIndex>(prepared.rows);
        const auto hint = old->size() == prepared.rows->size()
                              ? QAbstractItemModel::VerticalSortHint
                              : QAbstractItemModel::NoLayoutChangeHint;
        emit layoutAboutToBeChanged({}, hint);
        const QModelIndexList persistent = persistentIndexList();
        std::vector<int> targets;
        targets.reserve(static_cast<std::size_t>(persistent.size()));
        for (const QModelIndex& before : persistent)
            targets.push_back(entries->Find(*(*old)[static_cast<std::size_t>(before.row())]));
        m_rows = prepared.rows;
        // Indexes into the new list can be made only once it is in place.
        QModelIndexList after;
        after.reserve(persistent.size());
        for (qsizetype i = 0; i < persistent.size(); ++i) {
            const int target = targets[static_cast<std::size_t>(i)];
            after.append(target < 0 ? QModelIndex() : index(target, persistent[i].column()));
        }
        changePersistentIndexList(persistent, after);
        emit layoutChanged({}, hint);
    }
    ReleaseLater(std::move(old));
}

ListRowsModel::RowPtr ListRowsModel::RowAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return (*m_rows)[static_cast<std::size_t>(row)];
}

int ListRowsModel::IndexOf(const ListRowViewModel& row) const
{
    for (std::size_t i = 0; i < m_rows->size(); ++i) {
        const ListRowViewModel& candidate = *(*m_rows)[i];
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
    return parent.isValid() ? 0 : static_cast<int>(m_rows->size());
}

int ListRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ListRowsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RowPtr& row = (*m_rows)[static_cast<std::size_t>(index.row())];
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
