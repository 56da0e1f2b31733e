#include "UI/MainWindow.h"

#include <QWidget>

namespace harkel::ui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Harkel"));
    resize(1200, 800);
    setMinimumSize(600, 400);
    setCentralWidget(new QWidget(this));
}

} // namespace harkel::ui
