#pragma once

#include "UI/ViewModels/IClipboard.h"

namespace harkel::ui {

// The desktop's clipboard through the GUI application (plain text). Without a GUI application
// (no clipboard at all) a copy completes at once and copies nothing.
//
// UI thread only. Holds nothing: the clipboard is the application's, not a window's, so one
// instance serves every window.
class QtClipboard final : public IClipboard
{
public:
    QCoro::Task<> SetTextAsync(QString text) override;
};

} // namespace harkel::ui
