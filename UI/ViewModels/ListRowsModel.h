#pragma once

#include <QAbstractTableModel>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace harkel::core {
class DirectoryNode;
}

namespace harkel::ui {

class ListRowViewModel;

// The list pane's rows as a table model: Name, Size, Items and % columns over ListRowViewModel
// rows, kept in the order the view shows them. The model sorts itself (sort(), as a QTableView
// with sorting enabled calls it on a header click; column -1 is the rows' own order:
// subdirectories, then files, each largest first), so no sort proxy is needed, and none should
// be put on top: a proxy re-sorts every row on the UI thread at every change of a big list.
//
// Rows come either from a directory of the live tree (ShowDirectory, then Reload whenever its
// entries or sizes moved) or as a list (SetRows). A new list of the same directory is merged in
// place: an entry (same name and kind) keeps its selection and current index, the scroll
// position stays, and the change is announced as one layout change (rows in a new order, gone
// or added) or, when the entries and their order are unchanged, as one data change. Another
// directory resets the model.
//
// Threads: UI thread only. Rows are immutable; a job reads the tree through snapshots and atomic
// totals and the rows it made itself, so nothing is shared with the UI thread but immutable
// data.
//
// Cost: building, sorting and comparing a list costs time in the number of entries (about
// 100 ms for 200,000 files). Up to SynchronousLimit entries that is done at once on the UI
// thread; above it on a thread kept for lists, one job at a time (requests made meanwhile fold
// into one more job), and the UI thread only swaps the finished list in, remapping the few
// persistent indexes; the old list is freed on that thread too, so the next list reuses its
// memory. Until then the model shows the previous rows (or none, for a new directory).
// Loaded() says a load has been put in.
class ListRowsModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    using RowPtr = std::shared_ptr<ListRowViewModel>;
    using RowList = std::vector<RowPtr>;

    enum Column
    {
        NameColumn = 0,
        SizeColumn = 1,
        ItemsColumn = 2,
        PercentColumn = 3,
        ColumnCount = 4,
    };

    enum Role
    {
        RowRole = Qt::UserRole + 1, // the RowPtr
        SortRole,                   // Name text, SizeBytes, ListItemCount or PercentOfParent
        HasIssuesRole,              // bool
        PercentOfParentRole,        // double
    };

    // Larger lists are built and sorted off the UI thread.
    static constexpr std::size_t SynchronousLimit = 4000;

    explicit ListRowsModel(QObject* parent = nullptr);
    ~ListRowsModel() override;

    // Lists the entries of a directory of the live tree (null: nothing). The same directory
    // again is a Reload; another one resets the model first.
    void ShowDirectory(std::shared_ptr<core::DirectoryNode> directory);
    const std::shared_ptr<core::DirectoryNode>& Directory() const { return m_directory; }
    // Reads the shown directory's entries and sizes again and merges them in.
    void Reload();
    // A load or sort runs off the UI thread; its rows are not in yet.
    bool IsLoading() const { return m_jobRunning; }

    // Takes a list of rows (not bound to a directory; a later Reload does nothing), sorts it by
    // the current sort and merges it, all at once.
    void SetRows(RowList rows);

    const RowList& Rows() const { return *m_rows; }
    RowPtr RowAt(int row) const;
    // The model row of the same entry as row (same listed directory, name and kind); -1 when
    // none. Finds the current row for a row object of an earlier list.
    int IndexOf(const ListRowViewModel& row) const;

    // Sorts by a column (-1: the rows' own order) and announces SortChanged when that changed
    // the sort. A big list is re-sorted off the UI thread and shows its new order a moment later.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The same without SortChanged: a sort restored from the settings.
    void ApplySort(int column, Qt::SortOrder order);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    // The member a column sorts by: "Name", "SizeBytes", "ItemCount", "PercentOfParent"; and
    // back (-1 for an unknown key).
    static QString SortKey(int column);
    static int ColumnForSortKey(const QString& key);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // The sort changed through sort() (a header click): the column, -1 for none, and order.
    void SortChanged(int column, Qt::SortOrder order);
    // The rows of the latest ShowDirectory, Reload or sort are in.
    void Loaded();

private:
    struct Prepared;

    // Builds (or re-sorts) and puts in the rows, at once or off the UI thread.
    void Rebuild();
    void StartJob();
    // On the UI thread, with what a job made (or the error that ended it).
    void OnJobDone(std::uint64_t generation, const Prepared* prepared,
                   const std::exception_ptr& error);
    void Apply(const Prepared& prepared);
    void SetSortFields(int column, Qt::SortOrder order);

    std::shared_ptr<const RowList> m_rows;
    std::shared_ptr<core::DirectoryNode> m_directory;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // Every change of what the rows should be (directory, sort, a given list) bumps it; a job
    // whose generation is no longer current is dropped.
    std::uint64_t m_generation = 0;
    bool m_jobRunning = false;
    bool m_rebuildPending = false; // asked for while a job ran
};

} // namespace harkel::ui
