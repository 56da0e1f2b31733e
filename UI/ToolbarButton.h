#pragma once

#include <QIcon>
#include <QToolButton>

namespace harkel::ui {

// A toolbar button with an icon and a label: the label beside the icon, or, where the toolbar
// lacks the room (Toolbar), the icon alone with the label as its tooltip. Its accessible name is
// the label either way; a tooltip of its own goes on below the label.
//
// UI thread only.
class ToolbarButton final : public QToolButton
{
    Q_OBJECT

public:
    // The space between the icon and the label.
    static constexpr int IconTextSpacing = 6;

    ToolbarButton(const QString& label, const QString& toolTip, QWidget* parent);

    // The icon, drawn at size.
    void SetIcon(const QIcon& icon, QSize size);

    bool LabelShown() const { return m_labelShown; }
    void SetLabelShown(bool shown);

    // The size the button asks for with its label shown, whether it is shown now or not.
    QSize LabelledSizeHint() const;

private:
    void ApplyLook();

    QString m_ownToolTip;
    QIcon m_icon;
    QSize m_iconSize;
    bool m_labelShown = true;
};

} // namespace harkel::ui
