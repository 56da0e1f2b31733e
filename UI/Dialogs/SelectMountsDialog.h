#pragma once

#include "Core/Scanning/MountInfo.h"
#include "UI/Dialogs/DialogFrame.h"

#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QWidget;

namespace harkel::ui {

class MountSelectionRowViewModel;
class WrappingLabel;

// "Mounted filesystems": the mounts below a folder about to be scanned, one check box each
// (network mounts start unchecked, the others checked), "Select all", "Select none", Cancel and
// "Start scan". Start scan (also Enter when the focus is not on a button) answers the paths of
// the unchecked mounts, which the scan leaves out (an empty list: leave none out); Cancel and
// Escape answer nothing, which abandons the scan. The focus starts on Cancel.
//
// UI thread only.
class SelectMountsDialog final : public DialogFrame
{
    Q_OBJECT

public:
    explicit SelectMountsDialog(QWidget* parent = nullptr);

    // The mounts in the order given.
    void Configure(const std::vector<core::MountInfo>& mounts);

    const std::vector<MountSelectionRowViewModel*>& Rows() const { return m_rows; }

    // The unchecked mounts' paths, exactly as the mount table gives them, in row order; absent
    // until Start scan.
    const std::optional<std::vector<std::string>>& Result() const { return m_result; }

private:
    void SetAll(bool checked);
    void Start();

    std::vector<MountSelectionRowViewModel*> m_rows; // children
    WrappingLabel* m_headerText;
    QWidget* m_rowsItems;
    QPushButton* m_selectAllButton;
    QPushButton* m_selectNoneButton;
    QPushButton* m_cancelButton;
    QPushButton* m_startButton;
    std::optional<std::vector<std::string>> m_result;
};

} // namespace harkel::ui
