#pragma once

#include "UI/Dialogs/DialogFrame.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace harkel::ui {

class SettingsViewModel;

// "Settings": theme (with "Import…"), density, scan worker threads ("auto" while blank) and the
// two scan options, each bound both ways to a SettingsViewModel, which applies and saves every
// change at once; only Close (Enter, Escape) ends it, and it has no answer. A theme or density
// the view model refuses shows the one in force again. A theme or density applied from here
// restyles this dialog too.
//
// UI thread only.
class SettingsDialog final : public DialogFrame
{
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget* parent = nullptr);

    // Binds the controls to the view model, which the dialog keeps alive; once, before showing.
    void SetDataContext(std::shared_ptr<SettingsViewModel> settings);

private:
    void BindThemes();

    std::shared_ptr<SettingsViewModel> m_settings;
    QComboBox* m_themeCombo;
    QPushButton* m_importThemeButton;
    QComboBox* m_densityCombo;
    QLineEdit* m_workerCountBox;
    QCheckBox* m_followSymlinksCheck;
    QCheckBox* m_crossFsCheck;
    QPushButton* m_closeButton;
};

} // namespace harkel::ui
