/*
 * Shows a message above a single OK button; Configure sets the title, the text and the focus
 * before the dialog is shown.
 */
#include "UI/Dialogs/ErrorDialog.h"

#include "UI/Dialogs/WrappingLabel.h"

#include <QGridLayout>
#include <QPushButton>

namespace harkel::ui {

ErrorDialog::ErrorDialog(QWidget* parent)
    : DialogFrame(parent, QString(), 440, std::nullopt), m_messageText(new WrappingLabel(this)),
      m_okButton(MakeButton("OkButton", QStringLiteral("OK")))
{
    m_messageText->setObjectName(QStringLiteral("MessageText"));
    Content()->addWidget(m_messageText, 0, 0);
    Content()->addLayout(TrailingButtonRow({m_okButton}), 1, 0);
    // One button serves as both default and cancel, so Enter and Escape both end in its click,
    // which rejects.
    SetDefaultButton(m_okButton);
    SetCancelButton(m_okButton);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ErrorDialog::Configure(const QString& title, const QString& message)
{
    setWindowTitle(title);
    m_messageText->SetText(message);
    m_okButton->setFocus();
}

} // namespace harkel::ui
