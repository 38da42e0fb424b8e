#pragma once

#include "widgets/overlay_dialog.h"

#include <QString>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;

namespace veyra {

class Page;

// The dialog in which the candidate writes a question's note: a text field of up to
// QuestionNoteService::maximumLength characters with a counter below, "取消" and "保存".
// Ctrl+Enter saves and Escape cancels, as the buttons do.
class NoteDialog : public OverlayDialog {
    Q_OBJECT

public:
    // The code the dialog finishes with when the note is to be saved.
    static constexpr int saveCode = 1;

    NoteDialog(QWidget* window, const QString& note);

    QString text() const;
    QPlainTextEdit* editor() const { return _editor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _onTextChanged();

    QPlainTextEdit* _editor;
    QLabel* _counter;
};

// Opens the note of `questionId` for editing over `owner` and keeps what the candidate saves.
// Tells the candidate, in the message bar, when the note could not be kept.
QCoro::Task<> editQuestionNote(Page* owner, QString questionId);

} // namespace veyra
