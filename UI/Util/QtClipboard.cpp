#include "UI/Util/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace harkel::ui {

QCoro::Task<> QtClipboard::SetTextAsync(QString text)
{
    // QGuiApplication::clipboard() needs a GUI application; a plain core application has none.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text, QClipboard::Clipboard);
    }
    co_return;
}

} // namespace harkel::ui
