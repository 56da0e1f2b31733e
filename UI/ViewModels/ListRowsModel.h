#pragma once

#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace harkel::ui {

class ListRowViewModel;

// The list pane's rows as a table model: Name, Size, Items and % columns over ListRowViewModel
// rows, for a view usually behind a sort proxy (SortRole holds each column's raw value).
//
// SetRows takes a new list of rows and merges it in place when it lists the same directory as
// before: an entry (same name and kind) keeps its model row and gets its new values, so the
// views keep their selection, their sort and their scroll position while the sizes move during
// a scan; vanished entries are removed and new ones inserted as row blocks, and the rows are
// moved into the new list's order with a layout change. Rows of another directory reset the
// model.
//
// UI thread only.
class ListRowsModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    using RowPtr = std::shared_ptr<ListRowViewModel>;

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

    explicit ListRowsModel(QObject* parent = nullptr);
    ~ListRowsModel() override;

    void SetRows(std::vector<RowPtr> rows);
    const std::vector<RowPtr>& Rows() const { return m_rows; }
    RowPtr RowAt(int row) const;
    // The model row of the same entry as row (same listed directory, name and kind); -1 when
    // none. Finds the current row for a row object of an earlier list.
    int IndexOf(const ListRowViewModel& row) const;

    // The member a column sorts by: "Name", "SizeBytes", "ItemCount", "PercentOfParent"; and
    // back (-1 for an unknown key).
    static QString SortKey(int column);
    static int ColumnForSortKey(const QString& key);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void Merge(std::vector<RowPtr> rows);

    std::vector<RowPtr> m_rows;
};

} // namespace harkel::ui
