/*
 * Builds the deletion question from a name, a size and an optional item count, and turns the two
 * buttons into a stored yes or no. Configure sets the text and the focus before the dialog is
 * shown; either button then goes through CloseWith, and the caller reads Result afterwards.
 */
#include "UI/Dialogs/ConfirmDeleteDialog.h"

#include "UI/Dialogs/WrappingLabel.h"
#include "UI/Util/DisplayFormat.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace harkel::ui {

ConfirmDeleteDialog::ConfirmDeleteDialog(QWidget* parent)
    : DialogFrame(parent, QStringLiteral("Permanently delete?"), 440, std::nullopt),
      m_messageText(new WrappingLabel(this)),
      m_cancelButton(MakeButton("CancelButton", QStringLiteral("Cancel"))),
      m_deleteButton(MakeButton("DeleteButton", QStringLiteral("Permanently delete")))
{
    m_messageText->setObjectName(QStringLiteral("MessageText"));
    Content()->addWidget(m_messageText, 0, 0);
    Content()->addLayout(TrailingButtonRow({m_cancelButton, m_deleteButton}), 1, 0);
    // Escape clicks this button through DialogFrame, so it records false just as a mouse click
    // does.
    SetCancelButton(m_cancelButton);

    connect(m_cancelButton, &QPushButton::clicked, this, [this] { CloseWith(false); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { CloseWith(true); });
}

QString ConfirmDeleteDialog::Question(const QString& name, std::int64_t sizeBytes,
                                      std::optional<std::int64_t> itemCount)
{
    const QString size = DisplayFormat::Bytes(sizeBytes);
    const QString ending = QStringLiteral("?\nThis cannot be undone.");
    // Presence alone chooses the folder wording: a count of 0 still gives the folder text with its
    // items part.
    if (itemCount) {
        return QStringLiteral("Permanently delete folder '") + name + QStringLiteral("' (") + size +
               QStringLiteral(", ") + DisplayFormat::Count(*itemCount) + QStringLiteral(" items)") +
               ending;
    }
    return QStringLiteral("Permanently delete '") + name + QStringLiteral("' (") + size +
           QStringLiteral(")") + ending;
}

void ConfirmDeleteDialog::Configure(const QString& name, std::int64_t sizeBytes,
                                    std::optional<std::int64_t> itemCount)
{
    m_messageText->SetText(Question(name, sizeBytes, itemCount));
    m_cancelButton->setFocus();
}

void ConfirmDeleteDialog::CloseWith(bool confirmed)
{
    // Both answers close with accept, so the dialog code can't tell them apart: m_result does, and
    // is set before the dialog closes.
    m_result = confirmed;
    accept();
}

} // namespace harkel::ui
