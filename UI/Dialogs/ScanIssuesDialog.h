#pragma once

#include "UI/Dialogs/DialogClipboard.h"
#include "UI/Dialogs/DialogFrame.h"
#include "UI/ViewModels/ScanIssuesViewModel.h"

#include <memory>
#include <optional>

class QListView;
class QPushButton;

namespace harkel::ui {

class AsyncRelayCommand;
class IClipboard;
class WrappingLabel;

// "Scan issues": how many paths the scan could not read and a scrolling list of them with the
// reason for each, with "Copy all" and Close (Enter, Escape). Selected rows copy their paths
// (Ctrl+C, or "Copy path" in the list's menu). It has no answer.
//
// UI thread only. The list draws its rows (no widget per row), so a scan with a great many
// unreadable paths still opens at once.
class ScanIssuesDialog final : public DialogFrame
{
    Q_OBJECT

public:
    explicit ScanIssuesDialog(QWidget* parent = nullptr);

    // Without a clipboard service the dialog makes its own on the first copy.
    void Configure(ScanIssuesViewModel issues, std::shared_ptr<IClipboard> clipboard);

    // The clipboard service in use: absent until given or first copied through.
    const std::shared_ptr<IClipboard>& Clipboard() const { return m_clipboard.Service(); }

private:
    class Model;
    class Delegate;

    QCoro::Task<> CopyAllAsync();
    QCoro::Task<> CopySelectedAsync();

    std::optional<ScanIssuesViewModel> m_issues;
    DialogClipboard m_clipboard;
    WrappingLabel* m_headerText;
    Model* m_model; // child
    QListView* m_rowsItems;
    QPushButton* m_copyAllButton;
    QPushButton* m_closeButton;
    AsyncRelayCommand* m_copyAllCommand;      // child
    AsyncRelayCommand* m_copySelectedCommand; // child
};

} // namespace harkel::ui
