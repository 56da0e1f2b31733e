#include "UI/Dialogs/DialogClipboard.h"

#include "UI/Util/QtClipboard.h"

namespace harkel::ui {

QCoro::Task<> DialogClipboard::CopyAsync(QString text)
{
    if (!m_clipboard)
        m_clipboard = std::make_shared<QtClipboard>();
    // Held for the copy: the dialog may be replaced meanwhile.
    std::shared_ptr<IClipboard> clipboard = m_clipboard;
    QCoro::Task<> copied = clipboard->SetTextAsync(std::move(text));
    co_await copied;
}

} // namespace harkel::ui
