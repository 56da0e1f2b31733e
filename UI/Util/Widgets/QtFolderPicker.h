#pragma once

#include "UI/ViewModels/IFolderPicker.h"

#include <QPointer>
#include <QWidget>

namespace harkel::ui {

// The folder picker over a window: a window-modal folder dialog titled "Select a folder to
// scan", one folder only. The dialog runs inside the window's own event loop (no nested loop)
// and the task resumes when it closes.
//
// UI thread only. Made per request over the main window; the window must outlive a pick in
// progress (the main window does: closing it ends the program).
class QtFolderPicker final : public IFolderPicker
{
public:
    explicit QtFolderPicker(QWidget* owner);

    QCoro::Task<std::optional<std::string>> PickAsync() override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace harkel::ui
