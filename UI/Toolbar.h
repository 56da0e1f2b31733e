#pragma once

#include <QFrame>

namespace harkel::ui {

class ToolbarButton;

// The main window's toolbar row. While the row has room for every label, its ToolbarButtons
// show their labels beside their icons; when it has not, all of them show their icons alone
// (each with its label as tooltip and accessible name), so no label is ever cut. It decides
// again whenever its width or what its buttons ask for changes (a density or font change).
//
// UI thread only. Its layout is a horizontal box holding the buttons; the buttons are its
// direct children.
class Toolbar final : public QFrame
{
    Q_OBJECT

public:
    explicit Toolbar(QWidget* parent = nullptr);

    // The labels are shown.
    bool LabelsShown() const { return m_labelsShown; }
    // The width the row needs with every label shown.
    int LabelledWidth() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();

    bool m_labelsShown = true;
};

} // namespace harkel::ui
