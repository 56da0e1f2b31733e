#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace harkel::ui {

class IClipboard;

// The clipboard service of a dialog that copies: the one it was given, else one it makes on its
// first copy and keeps for the next ones.
//
// UI thread only.
class DialogClipboard
{
public:
    void Set(std::shared_ptr<IClipboard> clipboard) { m_clipboard = std::move(clipboard); }
    // Absent until given or made.
    const std::shared_ptr<IClipboard>& Service() const { return m_clipboard; }

    // Completes when the text is on the clipboard; a failure fails the task.
    QCoro::Task<> CopyAsync(QString text);

private:
    std::shared_ptr<IClipboard> m_clipboard;
};

} // namespace harkel::ui
