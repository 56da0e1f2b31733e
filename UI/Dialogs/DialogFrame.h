#pragma once

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <initializer_list>
#include <optional>

class QGridLayout;
class QHBoxLayout;
class QLayout;

namespace harkel::ui {

// What every dialog of the program shares:
//
//   * a title, centred over its parent (the main window), not resizable: a fixed width with the
//     height following the content, or a fixed size; a title bar with only a close control;
//   * the content: one grid with a margin of 20 on every side and no spacing of its own (the
//     parts keep their own margins);
//   * Enter presses the focused button, else the default button (if there is one; nothing
//     otherwise); Escape presses the cancel button, else closes the dialog without a result;
//   * button rows: trailing (right-aligned, 8 apart, 12 above, the affirmative button last) and
//     split (an action button left, Close right, 16 above).
//
// The look comes from the application's resources through the application style sheet
// (ApplicationStyler): dialog buttons take "DensityPaddingDialogButton", texts "FontSizeMedium";
// the StyleClass classes give headings, secondary texts and paths their look. A theme or
// density applied while a dialog is open restyles it, and a dialog sized to its content fits
// its height again. A dialog that answers keeps its answer itself and closes with accept();
// every other way of closing it (its cancel button, Escape, the window manager's close) leaves
// it without one.
//
// Threads: UI thread only.
//
// Ownership: the dialog service makes one per request, configures it once, shows it modally and
// deletes it after it has closed.
class DialogFrame : public QDialog
{
    Q_OBJECT

protected:
    // height absent: the height follows the content.
    DialogFrame(QWidget* parent, const QString& title, int width, std::optional<int> height);

    QGridLayout* Content() const { return m_content; }

    // A push button of the dialog, named and labelled.
    QPushButton* MakeButton(const char* objectName, const QString& text);
    void SetDefaultButton(QPushButton* button);
    void SetCancelButton(QPushButton* button);

    // Right-aligned, 8 apart, 12 above.
    static QHBoxLayout* TrailingButtonRow(std::initializer_list<QPushButton*> buttons);
    // The action button in the first of three columns (Auto, *, Auto), Close in the last; 16
    // above.
    static QGridLayout* SplitButtonRow(QPushButton* action, QPushButton* close);
    // The widget with room around it. The room is the layout's: a text widget's own contents
    // margins do not survive every restyle. Hiding the widget hides the room too.
    static QLayout* Padded(QWidget* widget, QMargins margins);

    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

public:
    void setVisible(bool visible) override;

    QPushButton* DefaultButton() const { return m_defaultButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

private:
    // Sizes a dialog of fixed width to the height its content needs at that width.
    void FitHeight();
    // The style draws the edges of check boxes and text boxes a shade darker than the window,
    // which on a dark window all but hides them: give those edges the contrast of a control.
    void ShowControlEdges();

    QGridLayout* m_content;
    bool m_heightToContent;
    QPointer<QPushButton> m_defaultButton;
    QPointer<QPushButton> m_cancelButton;
};

} // namespace harkel::ui
