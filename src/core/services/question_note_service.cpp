/*
 * Holds the notes in a hash by question id, backed by one preferences key for each note. init()
 * rebuilds the hash from the keys that carry the prefix; setNote() drops out when nothing would
 * change, and otherwise updates store and hash and schedules the notification.
 */
#include "services/question_note_service.h"

#include "data/ecma_text.h"
#include "platform/preferences_store.h"
#include "services/app_context.h"

#include <QDebug>
#include <stdexcept>

namespace veyra {

namespace {

const QString notePrefix = QStringLiteral("question_note_");

} // namespace

QuestionNoteService::QuestionNoteService(AppContext& context)
    : SafeChangeNotifierMixin(context.frames()), _context(context) {}

QuestionNoteService& QuestionNoteService::instance() {
    return AppContext::current().service<QuestionNoteService>();
}

QString QuestionNoteService::keyPrefix() {
    return notePrefix;
}

PreferencesStore& QuestionNoteService::_store() {
    return _context.preferences();
}

void QuestionNoteService::init() {
    _notes.clear();
    const PreferencesStore& store = _store();
    for (const QString& key : store.keysWithPrefix(notePrefix)) {
        // The id is what follows the prefix: question_note_q7 gives q7, and the bare prefix gives
        // an empty id.
        const QString id = key.sliced(notePrefix.size());
        const auto text = store.getString(key);
        // Only outside edits leave a blank or over-long note: setNote keeps neither.
        if (id.isEmpty() || !text || isBlankText(*text) || text->size() > maximumLength) {
            qWarning().noquote() << "Stored note cannot be read, skipping it:" << key;
            continue;
        }
        _notes.insert(id, *text);
    }
}

void QuestionNoteService::setNote(const QString& questionId, const QString& text) {
    if (text.size() > maximumLength) {
        throw std::invalid_argument("a note is longer than its limit");
    }
    if (questionId.isEmpty()) {
        return;
    }
    const bool blank = isBlankText(text);
    // A blank text is a change only where a note exists, any other text only where it differs from
    // the present note.
    if (blank ? !hasNote(questionId) : note(questionId) == text) {
        return;
    }
    // The store goes first in both branches, so a failed write leaves the hash untouched.
    if (blank) {
        _store().remove(notePrefix + questionId);
        _notes.remove(questionId);
    } else {
        _store().setString(notePrefix + questionId, text);
        _notes.insert(questionId, text);
    }
    notifyListenersNextFrame();
}

} // namespace veyra
