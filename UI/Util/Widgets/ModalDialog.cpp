/*
 * Lets a coroutine await a dialog's finished signal. PickLocalPathAsync builds on ShowAsync, then
 * reads the choice and deletes the dialog.
 */
#include "UI/Util/Widgets/ModalDialog.h"

#include "UI/Util/AwaitSignal.h"

#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QUrl>

namespace harkel::ui::ModalDialog {

QCoro::Task<std::optional<int>> ShowAsync(QDialog* dialog)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    SignalAwaiter<QDialog, int> finished = AwaitSignal(dialog, &QDialog::finished);
    const std::optional<int> code = co_await finished;
    co_return code;
}

QCoro::Task<std::optional<QString>> PickLocalPathAsync(QFileDialog* dialog)
{
    // Becomes null if the dialog is destroyed during the wait; the reading is then skipped and the
    // delete does nothing.
    QPointer<QFileDialog> guard(dialog);
    QCoro::Task<std::optional<int>> shown = ShowAsync(dialog);
    const std::optional<int> code = co_await shown;

    std::optional<QString> picked;
    // An absent code never equals Accepted.
    if (guard && code == QDialog::Accepted) {
        const QList<QUrl> urls = guard->selectedUrls();
        // A remote location (a portal's or a network place's) has no local path.
        if (!urls.isEmpty() && urls.first().isLocalFile())
            picked = urls.first().toLocalFile();
    }
    delete guard.data();
    co_return picked;
}

} // namespace harkel::ui::ModalDialog
