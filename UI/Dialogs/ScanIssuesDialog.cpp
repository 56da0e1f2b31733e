#include "UI/Dialogs/ScanIssuesDialog.h"

#include "UI/Dialogs/DialogResources.h"
#include "UI/Dialogs/WrappingLabel.h"
#include "UI/Theming/ApplicationResources.h"
#include "UI/Util/Widgets/Binding.h"
#include "UI/ViewModels/AsyncRelayCommand.h"

#include <QAbstractListModel>
#include <QAction>
#include <QGridLayout>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>

namespace harkel::ui {
namespace {

// Within a row: 3 above and below, the reason 12 right of the path and 6 clear of the scroll
// bar.
constexpr int RowMargin = 3;
constexpr int KindGap = 12;
constexpr int RightInset = 6;

} // namespace

class ScanIssuesDialog::Model final : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void SetRows(QList<ScanIssueRowViewModel> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const ScanIssueRowViewModel* row = Row(index);
        if (!row)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return row->Path();
        case Qt::AccessibleTextRole:
            return row->Path() + QStringLiteral(", ") + row->KindLabel();
        default:
            return {};
        }
    }

    const ScanIssueRowViewModel* Row(const QModelIndex& index) const
    {
        return index.isValid() && index.row() < m_rows.size() ? &m_rows[index.row()] : nullptr;
    }

private:
    QList<ScanIssueRowViewModel> m_rows;
};

// One issue: the path (mono) wrapping in the room left of the reason (secondary).
class ScanIssuesDialog::Delegate final : public QStyledItemDelegate
{
public:
    Delegate(const Model& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ScanIssueRowViewModel* row = m_model.Row(index);
        if (!row)
            return {};
        const int width = RowWidth(option);
        const int pathWidth = PathWidth(option, *row, width);
        const int path = WrappingLabel::Height(row->Path(), DialogResources::MonoFont(), pathWidth);
        const int height = std::max(path, option.fontMetrics.height());
        return {width, RowMargin + height + RowMargin};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const ScanIssueRowViewModel* row = m_model.Row(index);
        if (!row)
            return;
        QStyleOptionViewItem background(option);
        initStyleOption(&background, index);
        const auto [text, secondary] =
            DialogResources::PaintRowBackground(*painter, background, QPalette::WindowText);

        const QRect inner = option.rect.adjusted(0, RowMargin, -RightInset, -RowMargin);
        const int pathWidth = PathWidth(option, *row, option.rect.width());
        const int kindWidth = option.fontMetrics.horizontalAdvance(row->KindLabel());

        painter->save();
        painter->setPen(text);
        painter->setFont(DialogResources::MonoFont());
        const int pathHeight = WrappingLabel::Height(row->Path(), painter->font(), pathWidth);
        // Both vertically centred in the row.
        WrappingLabel::Draw(*painter,
                            QRectF(inner.left(), inner.top() + (inner.height() - pathHeight) / 2,
                                   pathWidth, pathHeight),
                            row->Path());
        painter->setPen(secondary);
        painter->setFont(option.font);
        painter->drawText(
            QRect(inner.right() + 1 - kindWidth, inner.top(), kindWidth, inner.height()),
            Qt::AlignRight | Qt::AlignVCenter, row->KindLabel());
        painter->restore();
    }

private:
    // Rows are as wide as the list's viewport (sizeHint is asked before a row has a rectangle).
    static int RowWidth(const QStyleOptionViewItem& option)
    {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        return view ? view->viewport()->width() : option.rect.width();
    }

    static int PathWidth(const QStyleOptionViewItem& option, const ScanIssueRowViewModel& row,
                         int width)
    {
        return std::max(1, width - RightInset - KindGap -
                               option.fontMetrics.horizontalAdvance(row.KindLabel()));
    }

    const Model& m_model;
};

ScanIssuesDialog::ScanIssuesDialog(QWidget* parent)
    : DialogFrame(parent, QStringLiteral("Scan issues"), 560, 420),
      m_headerText(new WrappingLabel(this)), m_model(new Model(this)),
      m_rowsItems(new QListView(this)),
      m_copyAllButton(MakeButton("CopyAllButton", QStringLiteral("Copy all"))),
      m_closeButton(MakeButton("CloseButton", QStringLiteral("Close"))),
      m_copyAllCommand(new AsyncRelayCommand([this] { return CopyAllAsync(); }, {}, this)),
      m_copySelectedCommand(new AsyncRelayCommand([this] { return CopySelectedAsync(); }, {}, this))
{
    m_headerText->setObjectName(QStringLiteral("HeaderText"));

    m_rowsItems->setObjectName(QStringLiteral("RowsItems"));
    m_rowsItems->setAccessibleName(QStringLiteral("Unreadable paths"));
    m_rowsItems->setModel(m_model);
    m_rowsItems->setItemDelegate(new Delegate(*m_model, m_rowsItems));
    m_rowsItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_rowsItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rowsItems->setFrameShape(QFrame::NoFrame);
    m_rowsItems->viewport()->setBackgroundRole(QPalette::Window);
    m_rowsItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsItems->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows wrap to the viewport's width and are laid out again when it changes; many rows are
    // laid out in batches, so the dialog shows before the last one is measured.
    m_rowsItems->setUniformItemSizes(false);
    m_rowsItems->setWordWrap(true);
    m_rowsItems->setLayoutMode(QListView::Batched);
    connect(&ApplicationResources::Instance(), &ApplicationResources::Changed, m_rowsItems,
            [list = m_rowsItems] { list->doItemsLayout(); });

    auto* copySelected = new QAction(QStringLiteral("Copy path"), m_rowsItems);
    copySelected->setShortcut(QKeySequence::Copy);
    copySelected->setShortcutContext(Qt::WidgetShortcut);
    m_rowsItems->addAction(copySelected);
    m_rowsItems->setContextMenuPolicy(Qt::ActionsContextMenu);
    Binding::Command(copySelected, m_copySelectedCommand);

    Content()->addLayout(Padded(m_headerText, {0, 0, 0, 12}), 0, 0);
    Content()->addWidget(m_rowsItems, 1, 0);
    Content()->setRowStretch(1, 1);
    Content()->addLayout(SplitButtonRow(m_copyAllButton, m_closeButton), 2, 0);
    SetDefaultButton(m_closeButton);
    SetCancelButton(m_closeButton);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    Binding::Command(m_copyAllButton, m_copyAllCommand);
}

void ScanIssuesDialog::Configure(ScanIssuesViewModel issues, std::shared_ptr<IClipboard> clipboard)
{
    m_clipboard.Set(std::move(clipboard));
    m_headerText->SetText(issues.HeaderText());
    m_model->SetRows(issues.Rows());
    m_issues = std::move(issues);
    m_closeButton->setFocus();
}

QCoro::Task<> ScanIssuesDialog::CopyAllAsync()
{
    if (!m_issues)
        co_return;
    QCoro::Task<> copied = m_clipboard.CopyAsync(m_issues->BuildCopyText());
    co_await copied;
}

QCoro::Task<> ScanIssuesDialog::CopySelectedAsync()
{
    QModelIndexList selected = m_rowsItems->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        co_return;
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& index : selected)
        paths.append(m_model->Row(index)->Path());
    QCoro::Task<> copied = m_clipboard.CopyAsync(paths.join(QLatin1Char('\n')));
    co_await copied;
}

} // namespace harkel::ui
