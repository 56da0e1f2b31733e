#pragma once

#include <QTextEdit>

namespace harkel::ui {

// Read-only text that the user can select and copy (mouse and keyboard), without a frame,
// background or scroll bars of its own, wrapping as WrappingLabel does. Its height follows its
// width, so it grows a dialog of fixed width in height. What is copied is the text exactly.
//
// Its accessible name is its text.
//
// UI thread only.
class SelectableText : public QTextEdit
{
    Q_OBJECT

public:
    explicit SelectableText(QWidget* parent = nullptr);

    QString Text() const { return toPlainText(); }
    // Sets the text and the accessible name.
    void SetText(const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace harkel::ui
