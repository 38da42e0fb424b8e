#pragma once

#include "utils/safe_change_notifier_mixin.h"

#include <QHash>
#include <QString>

namespace veyra {

class AppContext;
class PreferencesStore;

// The candidate's notes ("笔记"), one per question id, kept across reloads and scope changes.
// Every change is durable when it returns (std::runtime_error when it cannot be written, the
// note then stays as it was) and is reported after the next frame.
//
// Stored as the note's text under "question_note_" + the question id; no key, no note.
class QuestionNoteService : public SafeChangeNotifierMixin {
    Q_OBJECT

public:
    // The longest note, in UTF-16 code units (what the note dialog counts).
    static constexpr int maximumLength = 2000;

    explicit QuestionNoteService(AppContext& context);

    static QuestionNoteService& instance();
    static QString keyPrefix();

    // Reads the stored notes; an entry that is not a text, is blank, is longer than
    // maximumLength or has no question id is skipped and logged. No notification.
    void init();

    // The question's note, empty when it has none.
    QString note(const QString& questionId) const { return _notes.value(questionId); }
    bool hasNote(const QString& questionId) const { return _notes.contains(questionId); }
    const QHash<QString, QString>& notes() const { return _notes; }
    // Keeps `text` as the question's note; a text of white space only removes the note. Throws
    // std::invalid_argument for a text longer than maximumLength.
    void setNote(const QString& questionId, const QString& text);

private:
    PreferencesStore& _store();

    AppContext& _context;
    QHash<QString, QString> _notes;
};

} // namespace veyra
