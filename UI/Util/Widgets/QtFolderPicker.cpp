/*
 * Asks for one folder through ModalDialog::PickLocalPathAsync, which also deletes the dialog, and
 * answers its path as bytes.
 */
#include "UI/Util/Widgets/QtFolderPicker.h"

#include "UI/Util/Widgets/ModalDialog.h"

#include <QFile>
#include <QFileDialog>

namespace harkel::ui {

QtFolderPicker::QtFolderPicker(QWidget* owner) : m_owner(owner) {}

QCoro::Task<std::optional<std::string>> QtFolderPicker::PickAsync()
{
    auto* dialog = new QFileDialog(m_owner.data(), QStringLiteral("Select a folder to scan"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    QCoro::Task<std::optional<QString>> pick = ModalDialog::PickLocalPathAsync(dialog);
    const std::optional<QString> folder = co_await pick;
    if (!folder)
        co_return std::nullopt;
    // encodeName gives the name in the encoding used for the file system, the form file calls
    // expect.
    co_return QFile::encodeName(*folder).toStdString();
}

} // namespace harkel::ui
