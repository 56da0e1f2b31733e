#pragma once

#include "Core/Scanning/MountInfo.h"
#include "UI/Dialogs/DialogFrame.h"
#include "UI/ViewModels/DiskOptionViewModel.h"

#include <optional>
#include <string>
#include <vector>

class QListView;
class QPushButton;

namespace harkel::ui {

// "Open disk": the mounted disks, one row each (mount point, label, a line of facts and a bar of
// the used space), to pick the one whose root is scanned. It opens with the first disk selected
// and the focus on the list; Open, Enter and a double click answer the selected disk's mount
// point, Cancel and Escape nothing.
//
// UI thread only.
class PickDiskDialog final : public DialogFrame
{
    Q_OBJECT

public:
    explicit PickDiskDialog(QWidget* parent = nullptr);

    // The disks in the order given.
    void Configure(const std::vector<core::MountInfo>& disks);

    const std::vector<DiskOptionViewModel>& Rows() const { return m_rows; }

    // The chosen disk's mount point, exactly as the mount table gives it; absent until chosen.
    const std::optional<std::string>& Result() const { return m_result; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Model;
    class Delegate;

    // Answers the selected disk; does nothing without a selection.
    void CommitSelection();

    std::vector<DiskOptionViewModel> m_rows;
    Model* m_model; // child
    QListView* m_diskList;
    QPushButton* m_cancelButton;
    QPushButton* m_openButton;
    std::optional<std::string> m_result;
};

} // namespace harkel::ui
