#pragma once

#include "UI/ViewModels/IFolderPicker.h"

#include <QPointer>
#include <QWidget>

namespace harkel::ui {

// The folder picker over a window: a modal folder dialog titled "Select a folder to scan", one
// folder only. The dialog runs inside the application's event loop (no nested loop) and the
// task resumes when it closes, or with no folder when the dialog is destroyed (with its window).
//
// UI thread only. Made per request over the main window; the picker itself may be dropped while
// a pick is in progress.
class QtFolderPicker final : public IFolderPicker
{
public:
    explicit QtFolderPicker(QWidget* owner);

    QCoro::Task<std::optional<std::string>> PickAsync() override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace harkel::ui
