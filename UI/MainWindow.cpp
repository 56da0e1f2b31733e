#include "UI/MainWindow.h"

#include <QShowEvent>

namespace harkel::ui {

struct MainWindow::PlanScan
{
};

MainWindow::MainWindow() : MainWindow(Environment{}) {}

MainWindow::MainWindow(Environment environment) : m_environment(std::move(environment))
{
    BuildLayout();
}

MainWindow::~MainWindow() = default;

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    return QMainWindow::eventFilter(watched, event);
}

} // namespace harkel::ui
