// The first scan: the plan file of the test options, else the folder named on the command line,
// started once the window is first shown.
#include "UI/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace harkel::ui {

std::optional<std::string> MainWindow::ResolveInitialFolder(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (argument.empty() || argument.front() == '-')
            continue;
        const QString path = QFile::decodeName(QByteArray::fromStdString(argument));
        const QFileInfo info(path);
        if (!info.isDir())
            continue;
        const QString absolute = QDir::cleanPath(info.absoluteFilePath());
        if (!absolute.isEmpty())
            return QFile::encodeName(absolute).toStdString();
    }
    return std::nullopt;
}

} // namespace harkel::ui
