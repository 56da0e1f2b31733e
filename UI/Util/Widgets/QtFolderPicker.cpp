#include "UI/Util/Widgets/QtFolderPicker.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QUrl>

namespace harkel::ui {

QtFolderPicker::QtFolderPicker(QWidget* owner) : m_owner(owner) {}

QCoro::Task<std::optional<std::string>> QtFolderPicker::PickAsync()
{
    QPointer<QFileDialog> dialog =
        new QFileDialog(m_owner.data(), QStringLiteral("Select a folder to scan"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);

    std::optional<std::string> picked;
    if (dialog && result == QDialog::Accepted) {
        const QList<QUrl> urls = dialog->selectedUrls();
        // A folder of a remote location (a portal or a network place) is not for scanning.
        if (!urls.isEmpty() && urls.first().isLocalFile())
            picked = QFile::encodeName(urls.first().toLocalFile()).toStdString();
    }
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}

} // namespace harkel::ui
