#pragma once

#include <QMainWindow>

namespace harkel::ui {

// The program's one main window; closing it ends the program. For now an empty window titled
// "Harkel", styled by the application's resources like every other window.
//
// UI thread only.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace harkel::ui
