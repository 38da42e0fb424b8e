#pragma once

#include <optional>
#include <qcoro/qcorotask.h>

class QDialog;

namespace veyra {

// The result code of a dialog closed with a "no" (a cancel button), as opposed to one dismissed
// without an answer (a tap beside it, Escape), which closes with QDialog::Rejected.
inline constexpr int dialogDeclined = 2;

// Waits for `dialog` to finish: true when it was accepted, false when it closed with
// dialogDeclined, nothing when it was dismissed or destroyed before it finished. Call it before
// the dialog is shown; the wait resumes from the event loop, never inside the closing click.
QCoro::Task<std::optional<bool>> dialogAnswer(QDialog* dialog);
// The same wait for a dialog with more than two answers: the code it finished with, nothing when
// it was destroyed before it finished.
QCoro::Task<std::optional<int>> dialogResult(QDialog* dialog);

} // namespace veyra
