#include "UI/Dialogs/SelectMountsDialog.h"

#include "UI/Dialogs/DialogResources.h"
#include "UI/Dialogs/WrappingLabel.h"
#include "UI/Util/Widgets/Binding.h"
#include "UI/Util/Widgets/StyleClass.h"
#include "UI/ViewModels/MountSelectionRowViewModel.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace harkel::ui {
namespace {

// Within a row: 3 above and below, the label 10 after the path, the facts 12 after the label.
constexpr int RowMargin = 3;
constexpr int LabelGap = 10;
constexpr int MetaGap = 12;

QLabel* RowText(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(text);
    return label;
}

// A mount's check box: its path, shortened in the middle when the row is too narrow for it, so
// that the row's facts keep their room. Its accessible name is the text it shows; a shortened
// path shows whole in its tooltip and accessible description.
class PathCheckBox final : public QCheckBox
{
public:
    PathCheckBox(const QString& path, QWidget* parent) : QCheckBox(path, parent)
    {
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
        Shorten();
    }

    // The box and an ellipsis.
    QSize minimumSizeHint() const override
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = QString(QChar(0x2026));
        return style()->sizeFromContents(QStyle::CT_CheckBox, &option,
                                         fontMetrics().size(Qt::TextShowMnemonic, option.text),
                                         this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = m_shown;
        painter.drawControl(QStyle::CE_CheckBox, option);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QCheckBox::resizeEvent(event);
        Shorten();
    }

    void changeEvent(QEvent* event) override
    {
        QCheckBox::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            Shorten();
    }

private:
    void Shorten()
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        const int room =
            style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width();
        m_shown = DialogResources::ShortenedPath(text(), font(), room);
        const QString whole = m_shown == text() ? QString() : text();
        setAccessibleName(m_shown);
        setAccessibleDescription(whole);
        setToolTip(whole);
        update();
    }

    QString m_shown;
};

} // namespace

SelectMountsDialog::SelectMountsDialog(QWidget* parent)
    : DialogFrame(parent, QStringLiteral("Mounted filesystems"), 520, 380),
      m_headerText(new WrappingLabel(this)), m_rowsItems(new QWidget),
      m_selectAllButton(MakeButton("SelectAllButton", QStringLiteral("Select all"))),
      m_selectNoneButton(MakeButton("SelectNoneButton", QStringLiteral("Select none"))),
      m_cancelButton(MakeButton("CancelButton", QStringLiteral("Cancel"))),
      m_startButton(MakeButton("StartButton", QStringLiteral("Start scan")))
{
    m_headerText->setObjectName(QStringLiteral("HeaderText"));

    m_rowsItems->setObjectName(QStringLiteral("RowsItems"));
    auto* rowsLayout = new QGridLayout(m_rowsItems);
    rowsLayout->setContentsMargins(0, RowMargin, 0, RowMargin);
    rowsLayout->setHorizontalSpacing(0);
    rowsLayout->setVerticalSpacing(2 * RowMargin);
    rowsLayout->setColumnStretch(1, 1);
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(m_rowsItems);
    m_rowsItems->setAutoFillBackground(false);
    scroller->viewport()->setAutoFillBackground(false);

    for (QPushButton* button : {m_selectAllButton, m_selectNoneButton})
        StyleClass::Add(button, StyleClass::Button);
    auto* selectRow = new QHBoxLayout;
    selectRow->setContentsMargins(0, 12, 0, 0);
    selectRow->setSpacing(8);
    selectRow->addWidget(m_selectAllButton);
    selectRow->addWidget(m_selectNoneButton);
    selectRow->addStretch(1);

    Content()->addLayout(Padded(m_headerText, {0, 0, 0, 12}), 0, 0);
    Content()->addWidget(scroller, 1, 0);
    Content()->setRowStretch(1, 1);
    Content()->addLayout(selectRow, 2, 0);
    Content()->addLayout(TrailingButtonRow({m_cancelButton, m_startButton}), 3, 0);
    SetDefaultButton(m_startButton);
    SetCancelButton(m_cancelButton);

    connect(m_selectAllButton, &QPushButton::clicked, this, [this] { SetAll(true); });
    connect(m_selectNoneButton, &QPushButton::clicked, this, [this] { SetAll(false); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_startButton, &QPushButton::clicked, this, &SelectMountsDialog::Start);
}

void SelectMountsDialog::Configure(const std::vector<core::MountInfo>& mounts)
{
    m_headerText->SetText(QStringLiteral("The folder you selected contains %1 mounted "
                                         "filesystem(s). ")
                              .arg(mounts.size()) +
                          QStringLiteral("Choose which to include in the scan:"));

    auto* layout = static_cast<QGridLayout*>(m_rowsItems->layout());
    for (MountSelectionRowViewModel* row : m_rows)
        delete row;
    m_rows.clear();
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
    qDeleteAll(m_rowsItems->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));

    int index = 0;
    for (const core::MountInfo& mount : mounts) {
        auto* row = new MountSelectionRowViewModel(mount, this);
        row->SetIsChecked(!mount.IsNetworkMount);
        m_rows.push_back(row);

        // The check box carries the path, so clicking the path toggles it too.
        auto* check = new PathCheckBox(row->Path(), m_rowsItems);
        StyleClass::Add(check, StyleClass::Mono);
        Binding::OneWay(row, {MountSelectionRowViewModel::IsCheckedProperty}, check,
                        [row, check] { check->setChecked(row->IsChecked()); });
        connect(check, &QCheckBox::toggled, row, &MountSelectionRowViewModel::SetIsChecked);

        auto* label = RowText(m_rowsItems, row->Label().value_or(QString()));
        label->setVisible(row->HasLabel());
        auto* meta = RowText(m_rowsItems, row->MetaLabel());
        StyleClass::Add(meta, StyleClass::Secondary);

        layout->addWidget(check, index, 0, Qt::AlignVCenter);
        layout->addLayout(Padded(label, {LabelGap, 0, 0, 0}), index, 1, Qt::AlignVCenter);
        layout->addLayout(Padded(meta, {MetaGap, 0, 0, 0}), index, 2, Qt::AlignVCenter);
        ++index;
    }
    MountSelectionRowViewModel::LinkNested(m_rows);
    layout->setRowStretch(index, 1);
    m_cancelButton->setFocus();
}

void SelectMountsDialog::SetAll(bool checked)
{
    for (MountSelectionRowViewModel* row : m_rows)
        row->SetIsChecked(checked);
}

void SelectMountsDialog::Start()
{
    std::vector<std::string> unchecked;
    for (const MountSelectionRowViewModel* row : m_rows) {
        if (!row->IsChecked())
            unchecked.push_back(row->Mount().Path);
    }
    m_result = std::move(unchecked);
    accept();
}

} // namespace harkel::ui
