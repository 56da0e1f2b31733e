#include "UI/Dialogs/PropertiesDialog.h"

#include "UI/Dialogs/SelectableText.h"
#include "UI/Dialogs/WrappingLabel.h"
#include "UI/Util/Widgets/Binding.h"
#include "UI/Util/Widgets/ContainerAccessibility.h"
#include "UI/Util/Widgets/StyleClass.h"
#include "UI/ViewModels/AsyncRelayCommand.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace harkel::ui {
namespace {

constexpr int LabelColumnWidth = 90;
constexpr int FactMargin = 3;

QLabel* FactLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StyleClass::Add(label, StyleClass::Secondary);
    return label;
}

template <typename Value> Value* FactValue(QWidget* parent, const char* objectName)
{
    auto* value = new Value(parent);
    value->setObjectName(QLatin1String(objectName));
    return value;
}

} // namespace

PropertiesDialog::PropertiesDialog(QWidget* parent)
    : DialogFrame(parent, QStringLiteral("Properties"), 480, std::nullopt),
      m_nameText(new WrappingLabel(this)), m_kindText(FactValue<WrappingLabel>(this, "KindText")),
      m_pathText(FactValue<SelectableText>(this, "PathText")),
      m_sizeText(FactValue<WrappingLabel>(this, "SizeText")),
      m_contentsLabel(FactLabel(this, QStringLiteral("Contents"))),
      m_contentsText(FactValue<WrappingLabel>(this, "ContentsText")),
      m_modifiedText(FactValue<WrappingLabel>(this, "ModifiedText")),
      m_attributesText(FactValue<WrappingLabel>(this, "AttributesText")),
      m_copyPathButton(MakeButton("CopyPathButton", QStringLiteral("Copy path"))),
      m_closeButton(MakeButton("CloseButton", QStringLiteral("Close"))),
      m_copyPathCommand(new AsyncRelayCommand([this] { return CopyPathAsync(); }, {}, this))
{
    m_nameText->setObjectName(QStringLiteral("NameText"));
    StyleClass::Add(m_nameText, StyleClass::Heading);
    m_contentsLabel->setObjectName(QStringLiteral("ContentsLabel"));
    StyleClass::Add(m_pathText, StyleClass::Mono);

    auto* facts = new QGridLayout;
    facts->setContentsMargins(0, 12, 0, 0);
    facts->setSpacing(0);
    facts->setColumnMinimumWidth(0, LabelColumnWidth);
    facts->setColumnStretch(1, 1);
    m_facts = {{
        {FactLabel(this, QStringLiteral("Kind")), m_kindText},
        {FactLabel(this, QStringLiteral("Path")), m_pathText},
        {FactLabel(this, QStringLiteral("Size")), m_sizeText},
        {m_contentsLabel, m_contentsText},
        {FactLabel(this, QStringLiteral("Modified")), m_modifiedText},
        {FactLabel(this, QStringLiteral("Attributes")), m_attributesText},
    }};
    int row = 0;
    for (const auto& [label, value] : m_facts) {
        // The value carries its field's name (Configure); assistive technology lists the
        // children in stacking order, which raising each value in turn makes the rows' order.
        ContainerAccessibility::SetDecorative(label);
        value->raise();
        label->setFixedWidth(LabelColumnWidth);
        QLayout* labelCell = Padded(label, {0, FactMargin, 0, FactMargin});
        QLayout* valueCell = Padded(value, {0, FactMargin, 0, FactMargin});
        facts->addLayout(labelCell, row, 0);
        facts->addLayout(valueCell, row, 1);
        if (label == m_contentsLabel)
            m_contentsCells = {labelCell, valueCell};
        ++row;
    }

    // After the facts, as on screen.
    m_copyPathButton->raise();
    m_closeButton->raise();

    Content()->addWidget(m_nameText, 0, 0);
    Content()->addLayout(facts, 1, 0);
    Content()->addLayout(SplitButtonRow(m_copyPathButton, m_closeButton), 2, 0);
    SetDefaultButton(m_closeButton);
    SetCancelButton(m_closeButton);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    Binding::Command(m_copyPathButton, m_copyPathCommand);
}

void PropertiesDialog::Configure(PropertiesViewModel properties,
                                 std::shared_ptr<IClipboard> clipboard)
{
    m_clipboard.Set(std::move(clipboard));
    m_nameText->SetText(properties.Name());
    m_kindText->SetText(properties.KindLabel());
    m_pathText->SetText(properties.Path());
    m_sizeText->SetText(properties.SizeFormatted());
    m_contentsText->SetText(properties.ItemCountFormatted());
    m_modifiedText->SetText(properties.LastModifiedFormatted());
    m_attributesText->SetText(properties.AttributesFormatted());
    // Hidden, the row takes no space: the grid has no spacing of its own, and the cells give up
    // their margins.
    const bool hasContents = properties.HasItemCount();
    m_contentsLabel->setVisible(hasContents);
    m_contentsText->setVisible(hasContents);
    for (QLayout* cell : m_contentsCells) {
        cell->setContentsMargins(0, hasContents ? FactMargin : 0, 0, hasContents ? FactMargin : 0);
    }
    for (const auto& [label, value] : m_facts) {
        const auto* text = qobject_cast<const QLabel*>(value);
        value->setAccessibleName(label->text() + QStringLiteral(": ") +
                                 (text ? text->text() : m_pathText->Text()));
    }
    m_properties = std::move(properties);
    m_closeButton->setFocus();
}

QCoro::Task<> PropertiesDialog::CopyPathAsync()
{
    if (!m_properties)
        co_return;
    QCoro::Task<> copied = m_clipboard.CopyAsync(m_properties->Path());
    co_await copied;
}

} // namespace harkel::ui
