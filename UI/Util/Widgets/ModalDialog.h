#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QDialog;
class QFileDialog;

namespace harkel::ui {

// Showing a dialog modally without a nested event loop, for coroutines on the UI thread.
//
// UI thread only.
namespace ModalDialog {

// Shows the dialog application-modal (centred over its parent, if it has one) and completes when
// it has finished, with its result code, or absent when it was destroyed first (with its parent,
// say). The dialog is not deleted: the caller reads it and deletes it, after checking that it
// still lives.
QCoro::Task<std::optional<int>> ShowAsync(QDialog* dialog);

// Shows a file dialog as above and answers the local path of the first file or folder chosen;
// absent when the user cancelled, the choice is not on the local file system, or the dialog was
// destroyed. The dialog is deleted.
QCoro::Task<std::optional<QString>> PickLocalPathAsync(QFileDialog* dialog);

} // namespace ModalDialog
} // namespace harkel::ui
