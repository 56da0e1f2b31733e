/*
 * Lists disks and hands back the path of the one chosen. Configure fills the rows through the
 * model's Reset and selects the first; the delegate then measures and paints each row from the
 * same row objects. The Open button, Enter in the list and a double click all lead to
 * CommitSelection, which stores the result and accepts, while Cancel rejects and stores nothing.
 * The model and the delegate share the dialog's row vector and keep no copies.
 */
#include "UI/Dialogs/PickDiskDialog.h"

#include "UI/Controls/ProportionBar.h"
#include "UI/Dialogs/DialogResources.h"
#include "UI/Dialogs/WrappingLabel.h"
#include "UI/Theming/ApplicationResources.h"

#include <QAbstractListModel>
#include <QGridLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace harkel::ui {
namespace {

// Within a row: the label 10 after the path, the facts 12 after the label, the bar 4 below.
constexpr int LabelGap = 10;
constexpr int MetaGap = 12;
constexpr int BarGap = 4;
constexpr int BarHeight = 10;

} // namespace

// The rows as a list: the path is the display text (typing a letter finds a disk by it), the
// whole row's text is what a screen reader reads.
class PickDiskDialog::Model final : public QAbstractListModel
{
public:
    Model(const std::vector<DiskOptionViewModel>& rows, QObject* parent)
        : QAbstractListModel(parent), m_rows(rows)
    {}

    // The change runs between the begin and end calls, so views drop their old indexes and read
    // the new rows afterwards. Changing the vector outside this method would leave them with stale
    // rows.
    void Reset(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override
    {
        // A flat list: only the invalid root index has children.
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // A valid index has no negative row, so only the upper bound needs a test.
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        const DiskOptionViewModel& row = m_rows[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return row.Path();
        // The label is optional and is left out when missing, so the parts are joined without a
        // doubled space.
        case Qt::AccessibleTextRole: {
            QStringList parts{row.Path()};
            if (row.HasLabel())
                parts.append(*row.Label());
            parts.append(row.MetaLabel());
            return parts.join(QStringLiteral(" "));
        }
        default:
            return {};
        }
    }

    const DiskOptionViewModel* Row(const QModelIndex& index) const
    {
        // Null for an index outside the rows, which callers must check. The pointer is good only
        // until the next Reset, which replaces the row objects.
        return index.isValid() && index.row() < int(m_rows.size())
                   ? &m_rows[std::size_t(index.row())]
                   : nullptr;
    }

private:
    // A reference to the dialog's own vector: Configure changes it inside Reset, and the model
    // sees the new rows at once.
    const std::vector<DiskOptionViewModel>& m_rows;
};

// One disk: path (mono), label, facts (secondary) on a line, the used-space bar below when the
// disk has capacity figures. Fonts, padding and brushes are the resources' at paint time.
class PickDiskDialog::Delegate final : public QStyledItemDelegate
{
public:
    Delegate(const Model& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const DiskOptionViewModel* row = m_model.Row(index);
        const QMargins padding = DialogResources::ItemPadding();
        const QFontMetrics mono(DialogResources::MonoFont());
        const int line = std::max(mono.height(), option.fontMetrics.height());
        // A row with capacity figures is 4 + 10 = 14 pixels taller. With padding of 8 above and
        // below and a line of 18, it takes 8 + 18 + 14 + 8 = 48 pixels, and 34 without the bar.
        // paint relies on the same sums.
        const int bar = row && row->HasCapacity() ? BarGap + BarHeight : 0;
        return {option.rect.width(), padding.top() + line + bar + padding.bottom()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const DiskOptionViewModel* row = m_model.Row(index);
        if (!row)
            return;
        QStyleOptionViewItem background(option);
        // Fills in a copy for the background only; the measuring below keeps to the option as the
        // view passed it, as sizeHint does.
        initStyleOption(&background, index);
        const auto [text, secondary] =
            DialogResources::PaintRowBackground(*painter, background, QPalette::Text);

        const QRect inner = option.rect.marginsRemoved(DialogResources::ItemPadding());
        const QFont mono = DialogResources::MonoFont();
        // The taller of the two fonts sets the line, exactly as in sizeHint; if the two differed,
        // the bar would run out of the row or leave a gap.
        const int line = std::max(QFontMetrics(mono).height(), option.fontMetrics.height());
        const QRect lineRect(inner.left(), inner.top(), inner.width(), line);

        // The view's painter goes on to other rows, so the pen and fonts set here must be undone
        // at the end.
        painter->save();
        const QString meta = row->MetaLabel();
        const int metaWidth = option.fontMetrics.horizontalAdvance(meta);
        const int pathRoom = PathRoom(*row, option);
        const QString path = ShownPath(*row, option);
        // Measured on the path as shown, not on the room it was given, so that the label follows
        // directly after a short path.
        const int pathWidth = QFontMetrics(mono).horizontalAdvance(path);

        painter->setPen(text);
        painter->setFont(mono);
        painter->drawText(QRect(lineRect.left(), lineRect.top(), pathWidth, line),
                          Qt::AlignLeft | Qt::AlignVCenter, path);
        painter->setFont(option.font);
        if (row->HasLabel()) {
            const int left = lineRect.left() + pathWidth + LabelGap;
            // With 400 pixels inside the padding and facts of 120, PathRoom gives 400 - 120 - 12 =
            // 268. A path of 150 then leaves the label 268 - 150 - 10 = 108; with nothing left,
            // the label is not drawn.
            const int room = pathRoom - pathWidth - LabelGap;
            if (room > 0) {
                painter->drawText(
                    QRect(left, lineRect.top(), room, line), Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(*row->Label(), Qt::ElideRight, room));
            }
        }
        painter->setPen(secondary);
        // QRect::right() is the last pixel inside, hence the + 1: for a line from 0 to 399 and
        // facts of 120, the text starts at 280 and ends at 399.
        painter->drawText(QRect(lineRect.right() - metaWidth + 1, lineRect.top(), metaWidth, line),
                          Qt::AlignRight | Qt::AlignVCenter, meta);

        if (row->HasCapacity()) {
            // bottom() is likewise the last pixel of the line, so + 1 steps below it before the
            // gap is added.
            const QRectF bar(inner.left(), lineRect.bottom() + 1 + BarGap, inner.width(),
                             BarHeight);
            ProportionBar::PaintInRow(*painter, bar, row->UsedPercent(),
                                      option.state & QStyle::State_Selected, text);
        }
        painter->restore();
    }

    // A path shortened in the middle shows whole in a tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        const DiskOptionViewModel* row = m_model.Row(index);
        // Asks the same function as paint, so the tooltip appears just when the drawn path differs
        // from the full one.
        if (event->type() == QEvent::ToolTip && row && ShownPath(*row, option) != row->Path()) {
            QToolTip::showText(event->globalPos(), row->Path(), view, option.rect);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    // The facts keep their place at the right; the path and the label share what is left.
    static int PathRoom(const DiskOptionViewModel& row, const QStyleOptionViewItem& option)
    {
        const int inner = option.rect.marginsRemoved(DialogResources::ItemPadding()).width();
        // Never below 0, even when the facts alone are wider than the row.
        return std::max(0, inner - option.fontMetrics.horizontalAdvance(row.MetaLabel()) - MetaGap);
    }

    // The path as the row shows it, shortened in the middle when it does not fit.
    static QString ShownPath(const DiskOptionViewModel& row, const QStyleOptionViewItem& option)
    {
        return DialogResources::ShortenedPath(row.Path(), DialogResources::MonoFont(),
                                              PathRoom(row, option));
    }

    const Model& m_model;
};

PickDiskDialog::PickDiskDialog(QWidget* parent)
    : DialogFrame(parent, QStringLiteral("Open disk"), 520, 380), m_model(new Model(m_rows, this)),
      m_diskList(new QListView(this)),
      m_cancelButton(MakeButton("CancelButton", QStringLiteral("Cancel"))),
      m_openButton(MakeButton("OpenButton", QStringLiteral("Open")))
{
    auto* prompt = new WrappingLabel(QStringLiteral("Pick a disk to scan from its root:"), this);

    m_diskList->setObjectName(QStringLiteral("DiskList"));
    m_diskList->setAccessibleName(QStringLiteral("Disks"));
    m_diskList->setModel(m_model);
    // The delegate keeps a reference to the model, so it works only with this model's indexes.
    m_diskList->setItemDelegate(new Delegate(*m_model, m_diskList));
    m_diskList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_diskList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows with and without a capacity bar differ in height, so the view must ask for each row's
    // size.
    m_diskList->setUniformItemSizes(false);
    m_diskList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two filters are needed: key presses arrive at the list itself, mouse events at its viewport.
    m_diskList->installEventFilter(this);
    m_diskList->viewport()->installEventFilter(this);
    // Fonts and paddings of the rows are the resources': lay the rows out again when they change.
    connect(&ApplicationResources::Instance(), &ApplicationResources::Changed, m_diskList,
            [list = m_diskList] { list->doItemsLayout(); });

    Content()->addLayout(Padded(prompt, {0, 0, 0, 12}), 0, 0);
    Content()->addWidget(m_diskList, 1, 0);
    // The dialog has a fixed height, so the list takes what the prompt and buttons leave, and
    // scrolls when there are more rows.
    Content()->setRowStretch(1, 1);
    Content()->addLayout(TrailingButtonRow({m_cancelButton, m_openButton}), 2, 0);
    SetDefaultButton(m_openButton);
    SetCancelButton(m_cancelButton);

    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_openButton, &QPushButton::clicked, this, &PickDiskDialog::CommitSelection);
}

void PickDiskDialog::Configure(const std::vector<core::MountInfo>& disks)
{
    // Clearing and refilling happen in one reset, so a second call replaces the earlier disks and
    // no view sees a half-filled list.
    m_model->Reset([&] {
        m_rows.clear();
        for (const core::MountInfo& disk : disks)
            m_rows.emplace_back(disk);
    });
    // A reset clears the selection, so the first row is selected after it. With no disks nothing
    // is selected, and CommitSelection leaves the dialog open.
    if (!m_rows.empty())
        m_diskList->setCurrentIndex(m_model->index(0));
    m_diskList->setFocus();
}

void PickDiskDialog::CommitSelection()
{
    const QModelIndexList selected = m_diskList->selectionModel()->selectedIndexes();
    const DiskOptionViewModel* row = selected.isEmpty() ? nullptr : m_model->Row(selected.first());
    if (!row)
        return;
    // Stored before accept, so that the path is there once the dialog reports that it has closed.
    m_result = row->Mount().Path;
    accept();
}

bool PickDiskDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_diskList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Taken before the list handles the key, so Enter opens the selected disk directly and
        // doesn't reach the dialog's default-button handling.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            CommitSelection();
            return true;
        }
    }
    if (watched == m_diskList->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // A click beside the rows keeps the selection (the list would clear it), so that a
            // double click there opens the disk already selected.
            if (!m_diskList->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint())
                     .isValid()) {
                // The list doesn't get this event, so the focus is set here to keep the keyboard
                // working on the rows.
                m_diskList->setFocus(Qt::MouseFocusReason);
                return true;
            }
            // A click on a row goes on to the list, which does the selecting.
            break;
        case QEvent::MouseButtonDblClick:
            // The first click of the double click has selected the row under the pointer.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // Only the left button opens a disk; a double click with another button goes on to
                // the list.
                CommitSelection();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

} // namespace harkel::ui
