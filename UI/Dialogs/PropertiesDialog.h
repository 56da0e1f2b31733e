#pragma once

#include "UI/Dialogs/DialogClipboard.h"
#include "UI/Dialogs/DialogFrame.h"
#include "UI/ViewModels/PropertiesViewModel.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QLayout;
class QPushButton;

namespace harkel::ui {

class AsyncRelayCommand;
class IClipboard;
class SelectableText;
class WrappingLabel;

// "Properties": the name of an item over its kind, path (selectable), size, contents (folders
// only), modification time and attributes, with "Copy path" and Close (Enter, Escape). It has no
// answer. A screen reader reads each value with its field's name ("Size: 9.5 GB"), in the order
// of the rows, and not the field names a second time.
//
// UI thread only.
class PropertiesDialog final : public DialogFrame
{
    Q_OBJECT

public:
    explicit PropertiesDialog(QWidget* parent = nullptr);

    // Without a clipboard service the dialog makes its own on the first copy.
    void Configure(PropertiesViewModel properties, std::shared_ptr<IClipboard> clipboard);

    // The clipboard service in use: absent until given or first copied through.
    const std::shared_ptr<IClipboard>& Clipboard() const { return m_clipboard.Service(); }

private:
    QCoro::Task<> CopyPathAsync();

    std::optional<PropertiesViewModel> m_properties;
    DialogClipboard m_clipboard;
    WrappingLabel* m_nameText;
    WrappingLabel* m_kindText;
    SelectableText* m_pathText;
    WrappingLabel* m_sizeText;
    QLabel* m_contentsLabel;
    WrappingLabel* m_contentsText;
    WrappingLabel* m_modifiedText;
    WrappingLabel* m_attributesText;
    QPushButton* m_copyPathButton;
    QPushButton* m_closeButton;
    AsyncRelayCommand* m_copyPathCommand; // child
    std::array<QLayout*, 2> m_contentsCells{};
    // Each fact's field name and value, in the order of the rows.
    std::array<std::pair<QLabel*, QWidget*>, 6> m_facts{};
};

} // namespace harkel::ui
