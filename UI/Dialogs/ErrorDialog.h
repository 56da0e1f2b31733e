#pragma once

#include "UI/Dialogs/DialogFrame.h"

class QPushButton;

namespace harkel::ui {

class WrappingLabel;

// A failure message under a title given by the caller ("Couldn't delete", "Couldn't apply
// theme", …). OK, Enter and Escape close it; it has no answer.
//
// UI thread only.
class ErrorDialog final : public DialogFrame
{
    Q_OBJECT

public:
    explicit ErrorDialog(QWidget* parent = nullptr);

    void Configure(const QString& title, const QString& message);

private:
    WrappingLabel* m_messageText;
    QPushButton* m_okButton;
};

} // namespace harkel::ui
