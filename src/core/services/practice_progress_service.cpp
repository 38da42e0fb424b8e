/*
 * Keeps the practice state in memory and mirrors it to the preferences store, one key per mode and
 * subject for sessions plus one each for the wrong set and the active subject. init() fills the
 * memory copy, which the queries then read without touching the store. Changes follow one of two
 * patterns: session edits alter memory first, write, and restore a snapshot if the write throws,
 * while the other operations write first and touch memory only after that succeeded. Encoded
 * session text is cached, so each change to a session must drop its cached text.
 */
#include "services/practice_progress_service.h"

#include "platform/preferences_store.h"
#include "services/app_context.h"

#include <QDebug>

namespace veyra {

namespace {

// These texts, like the ones built by _sessionKey, name data already stored; changing one leaves
// the saved values unread under the old key.
const QString wrongIdsKey = QStringLiteral("wrong_question_ids");
const QString trainingSubjectKey = QStringLiteral("training_subject");

// init and _persistAll walk this list, so a subject left out of it would have its sessions neither
// loaded nor included in the full write.
constexpr std::array<TrainingSubject, 2> allSubjects = {TrainingSubject::legal,
                                                        TrainingSubject::professional};

} // namespace

PracticeProgressService::PracticeProgressService(AppContext& context)
    : SafeChangeNotifierMixin(context.frames()), _context(context) {}

PracticeProgressService& PracticeProgressService::instance() {
    return AppContext::current().service<PracticeProgressService>();
}

PreferencesStore& PracticeProgressService::_store() {
    return _context.preferences();
}

QString PracticeProgressService::_sessionKey(PracticeMode mode, TrainingSubject subject) {
    return QStringLiteral("practice_session_") + practiceModeName(mode) + QLatin1Char('_') +
           trainingSubjectName(subject);
}

void PracticeProgressService::init() {
    const PreferencesStore& store = _store();
    _wrongIds = store.getStringList(wrongIdsKey).value_or(QStringList());
    // The stored list is a set; a repeated id (only from outside edits) is kept once, at its
    // first place.
    _wrongIds.removeDuplicates();
    // A stored name that matches no subject falls back to legal; with nothing stored the member
    // keeps its present value.
    if (const auto subjectName = store.getString(trainingSubjectKey)) {
        _trainingSubject = trainingSubjectFromName(*subjectName).value_or(TrainingSubject::legal);
    }
    _sessions.clear();
    _encodedSessions.clear();
    for (PracticeMode mode : allPracticeModes) {
        for (TrainingSubject subject : allSubjects) {
            const QString key = _sessionKey(mode, subject);
            const auto text = store.getString(key);
            if (!text) {
                continue;
            }
            // Text that cannot be parsed still gets an entry, an empty session, whereas a key with
            // no text gets no entry at all. _persistSession treats the two differently: it writes
            // the first and removes the key of the second.
            auto session = PracticeSessionData::fromJsonText(*text);
            if (!session) {
                qWarning().noquote()
                    << "Stored practice session cannot be read, starting it empty:" << key;
            }
            _sessions.insert(key, session.value_or(PracticeSessionData{}));
        }
    }
}

PracticeSessionData PracticeProgressService::session(PracticeMode mode,
                                                     TrainingSubject subject) const {
    return _sessions.value(_sessionKey(mode, subject));
}

int PracticeProgressService::resumeIndex(PracticeMode mode, const QStringList& questionIds,
                                         TrainingSubject subject) const {
    const auto found = _sessions.constFind(_sessionKey(mode, subject));
    if (found == _sessions.cend()) {
        return 0;
    }
    // With ids a, b, c and records for a and c this returns 1. When all three have records, a
    // stored position of 2 is used, while 5, left from a longer list, gives 0. An empty list also
    // ends at 0.
    for (qsizetype position = 0; position < questionIds.size(); ++position) {
        if (!found->records.contains(questionIds[position])) {
            return static_cast<int>(position);
        }
    }
    return found->currentIndex < questionIds.size() ? found->currentIndex : 0;
}

PracticeSessionData& PracticeProgressService::_storedSession(PracticeMode mode,
                                                             TrainingSubject subject) {
    const QString key = _sessionKey(mode, subject);
    // The caller is about to change the session, so its encoded text is stale.
    _encodedSessions.remove(key);
    // operator[] creates an empty session when there is none, so a snapshot for undoing the change
    // has to be taken before this call. The reference holds only until _sessions is next modified.
    return _sessions[key];
}

void PracticeProgressService::saveCurrentIndex(int index, PracticeMode mode,
                                               TrainingSubject subject) {
    // Only this session's key is written and listeners are not notified, unlike the other
    // operations that change state.
    const Snapshot before = _snapshot(mode, subject);
    _storedSession(mode, subject).currentIndex = index;
    try {
        _persistSession(mode, subject);
    } catch (...) {
        _restore(before);
        throw;
    }
}

QuestionAnswerRecord PracticeProgressService::recordAnswer(int index, bool isCorrect,
                                                           PracticeMode mode,
                                                           const QString& questionId,
                                                           const QStringList& selectedKeys,
                                                           TrainingSubject subject) {
    // Taken before _storedSession, which may insert the session; a later copy could not tell a new
    // session from one that was there before.
    const Snapshot before = _snapshot(mode, subject);
    PracticeSessionData& session = _storedSession(mode, subject);
    session.currentIndex = index;
    const QuestionAnswerRecord record(isCorrect, selectedKeys);
    session.records.insert(questionId, record);
    if (!isCorrect) {
        if (!_wrongIds.contains(questionId)) {
            _wrongIds.append(questionId);
        }
    } else if (mode == PracticeMode::wrongBook) {
        _wrongIds.removeOne(questionId);
    }
    // The wrong set and the session change together, so they go out in one batch. If it throws,
    // both are put back, the caller gets the exception and no notification is sent.
    try {
        _persistAll();
    } catch (...) {
        _restore(before);
        throw;
    }
    notifyListenersNextFrame();
    return record;
}

void PracticeProgressService::addWrongIds(const QStringList& questionIds) {
    // Works on a copy, so a failed write leaves _wrongIds untouched without a snapshot. Ids are
    // only ever appended to it, which is why comparing the sizes is enough to see whether anything
    // is new; an id repeated in the input is added once.
    QStringList wrongIds = _wrongIds;
    for (const QString& id : questionIds) {
        if (!wrongIds.contains(id)) {
            wrongIds.append(id);
        }
    }
    if (wrongIds.size() == _wrongIds.size()) {
        return;
    }
    _store().setStringList(wrongIdsKey, wrongIds);
    _wrongIds = std::move(wrongIds);
    notifyListenersNextFrame();
}

void PracticeProgressService::resetSession(PracticeMode mode, TrainingSubject subject) {
    // Removed from the store first: when that fails, the session in memory is still the one the
    // store holds.
    _store().remove(_sessionKey(mode, subject));
    // Leaves an empty entry rather than none, so the next _persistAll writes this session again,
    // as an empty one.
    _storedSession(mode, subject) = PracticeSessionData{};
    notifyListenersNextFrame();
}

void PracticeProgressService::toggleTrainingSubject() {
    const TrainingSubject other = _trainingSubject == TrainingSubject::legal
                                      ? TrainingSubject::professional
                                      : TrainingSubject::legal;
    _store().setString(trainingSubjectKey, trainingSubjectName(other));
    _trainingSubject = other;
    notifyListenersNextFrame();
}

PracticeProgressService::Snapshot
PracticeProgressService::_snapshot(PracticeMode mode, TrainingSubject subject) const {
    const QString key = _sessionKey(mode, subject);
    const auto session = _sessions.constFind(key);
    // An absent session is recorded as nullopt, which makes _restore remove the entry instead of
    // leaving an empty one behind.
    return {key, session == _sessions.cend() ? std::nullopt : std::optional(*session), _wrongIds};
}

void PracticeProgressService::_restore(const Snapshot& snapshot) {
    if (snapshot.session) {
        _sessions.insert(snapshot.key, *snapshot.session);
    } else {
        _sessions.remove(snapshot.key);
    }
    // The cached text may have been encoded from the change being undone; kept, it would be
    // written by the next save in place of the restored session.
    _encodedSessions.remove(snapshot.key);
    _wrongIds = snapshot.wrongIds;
}

void PracticeProgressService::_persistSession(PracticeMode mode, TrainingSubject subject) {
    const QString key = _sessionKey(mode, subject);
    const auto session = _sessions.constFind(key);
    if (session == _sessions.cend()) {
        _store().remove(key);
        return;
    }
    auto encoded = _encodedSessions.find(key);
    // Encodes only when _storedSession or _restore has dropped the text, or when the session has
    // not been encoded since init. Recording one answer therefore re-encodes one session, although
    // _persistAll writes them all.
    if (encoded == _encodedSessions.end()) {
        encoded = _encodedSessions.insert(key, session->toJsonText());
    }
    _store().setString(key, *encoded);
}

void PracticeProgressService::_persistAll() {
    // One durable write for the whole state.
    PreferencesStore::Batch batch(_store());
    _store().setStringList(wrongIdsKey, _wrongIds);
    for (PracticeMode mode : allPracticeModes) {
        for (TrainingSubject subject : allSubjects) {
            _persistSession(mode, subject);
        }
    }
    batch.commit();
}

} // namespace veyra
