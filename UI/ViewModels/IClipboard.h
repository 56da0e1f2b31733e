#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace harkel::ui {

// Puts text on the desktop's clipboard: a copied path, the list of scan issues.
//
// UI thread only. Completes once the text is set; where there is no clipboard it completes at
// once and copies nothing. A failure fails the task.
class IClipboard
{
public:
    virtual ~IClipboard() = default;

    virtual QCoro::Task<> SetTextAsync(QString text) = 0;
};

} // namespace harkel::ui
