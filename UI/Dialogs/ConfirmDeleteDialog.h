#pragma once

#include "UI/Dialogs/DialogFrame.h"

#include <cstdint>
#include <optional>

class QPushButton;

namespace harkel::ui {

class WrappingLabel;

// "Permanently delete?": asks before an item is deleted. The question names the item, its size
// and, for a folder, its item count. Cancel answers false, "Permanently delete" true; the focus
// starts on Cancel and there is no default button, so an Enter right away cancels.
//
// UI thread only.
class ConfirmDeleteDialog final : public DialogFrame
{
    Q_OBJECT

public:
    explicit ConfirmDeleteDialog(QWidget* parent = nullptr);

    // itemCount is present for a folder.
    void Configure(const QString& name, std::int64_t sizeBytes,
                   std::optional<std::int64_t> itemCount);

    // "Permanently delete folder 'logs' (1.5 KB, 1,234 items)?\nThis cannot be undone.", or
    // "Permanently delete 'a.txt' (0.0 B)?\n…" for a file.
    static QString Question(const QString& name, std::int64_t sizeBytes,
                            std::optional<std::int64_t> itemCount);

    // Absent until a button closed the dialog.
    std::optional<bool> Result() const { return m_result; }

private:
    void CloseWith(bool confirmed);

    WrappingLabel* m_messageText;
    QPushButton* m_cancelButton;
    QPushButton* m_deleteButton;
    std::optional<bool> m_result;
};

} // namespace harkel::ui
