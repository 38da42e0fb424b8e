/*
 * Keeps practice sessions, the wrong-question set, a record per question and the active training
 * subject in memory, mirrored in the preferences store. init() loads them, and the getters then
 * answer from memory alone. Answers and wrong-book changes take a snapshot, edit memory, write in
 * one batch and restore the snapshot when the write throws; listeners hear of a change only after
 * it is stored. Resetting a session and switching the subject go the other way round, store first,
 * and so need no snapshot.
 */
#include "services/practice_progress_service.h"

#include "models/stored_json.h"
#include "platform/preferences_store.h"
#include "services/app_context.h"

#include <QDebug>
#include <QSet>
#include <algorithm>
#include <vector>

namespace veyra {

namespace {

const QString wrongIdsKey = QStringLiteral("wrong_question_ids");
const QString trainingSubjectKey = QStringLiteral("training_subject");

// The question id follows the prefix directly and is cut back out of the key on loading, so the id
// is kept nowhere else in this file's handling of a record.
const QString recordKeyPrefix = QStringLiteral("wrong_book_record_");

// A search's progress is only for that search: it is never stored.
bool isStoredMode(PracticeMode mode) {
    return mode != PracticeMode::search;
}

QDateTime localTimeAt(qint64 epochMs) {
    return QDateTime::fromMSecsSinceEpoch(epochMs).toLocalTime();
}

std::optional<QDateTime> localTimeAt(std::optional<qint64> epochMs) {
    return epochMs ? std::optional(localTimeAt(*epochMs)) : std::nullopt;
}

// init() and _persistAll() walk this list, so a subject left out here would be neither loaded nor
// written with an answer.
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

// Names both the slot in memory and the key in the store. Changing the prefix, the order or a mode
// or subject name leaves sessions already stored unfound.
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
    if (const auto subjectName = store.getString(trainingSubjectKey)) {
        // A stored name that matches no subject falls back to legal.
        _trainingSubject = trainingSubjectFromName(*subjectName).value_or(TrainingSubject::legal);
    }
    _sessions.clear();
    // The cached texts belong to the sessions just cleared; kept, they would be written back over
    // what is loaded now.
    _encodedSessions.clear();
    for (PracticeMode mode : storedPracticeModes) {
        for (TrainingSubject subject : allSubjects) {
            const QString key = _sessionKey(mode, subject);
            const auto text = store.getString(key);
            if (!text) {
                continue;
            }
            auto session = PracticeSessionData::fromJsonText(*text);
            if (!session) {
                qWarning().noquote()
                    << "Stored practice session cannot be read, starting it empty:" << key;
            }
            // An unreadable session still gets an entry, an empty one, so the next _persistAll()
            // overwrites the bad text. A missing key gets no entry at all.
            _sessions.insert(key, session.value_or(PracticeSessionData{}));
        }
    }
    _loadWrongBookRecords();
}

QString PracticeProgressService::wrongBookRecordKeyPrefix() {
    return recordKeyPrefix;
}

void PracticeProgressService::_loadWrongBookRecords() {
    _records.clear();
    const PreferencesStore& store = _store();
    for (const QString& key : store.keysWithPrefix(recordKeyPrefix)) {
        // "wrong_book_record_q7" gives "q7"; a key that is the bare prefix gives an empty id and
        // is skipped below.
        const QString id = key.sliced(recordKeyPrefix.size());
        const auto text = store.getString(key);
        const auto record = text ? WrongBookRecord::fromJsonText(*text) : std::nullopt;
        if (id.isEmpty() || !record) {
            qWarning().noquote() << "Stored wrong-book record cannot be read, skipping it:" << key;
            continue;
        }
        _records.insert(id, *record);
    }
}

qint64 PracticeProgressService::_nowMs() const {
    return stored_json::epochMilliseconds(_context.examClockNow().wall);
}

PracticeSessionData PracticeProgressService::session(PracticeMode mode,
                                                     TrainingSubject subject) const {
    // Returns a copy, or an empty session when none is held; looking one up creates nothing.
    return _sessions.value(_sessionKey(mode, subject));
}

// The first question without an answer wins over the saved position. With questions a, b, c and
// only a answered the result is 1, whatever currentIndex says.
int PracticeProgressService::resumeIndex(PracticeMode mode, const QStringList& questionIds,
                                         TrainingSubject subject) const {
    const auto found = _sessions.constFind(_sessionKey(mode, subject));
    if (found == _sessions.cend()) {
        return 0;
    }
    for (qsizetype position = 0; position < questionIds.size(); ++position) {
        if (!found->records.contains(questionIds[position])) {
            return static_cast<int>(position);
        }
    }
    // All are answered (or the list is empty). The saved index may come from a longer list: 5
    // saved against 3 questions gives 0.
    return found->currentIndex < questionIds.size() ? found->currentIndex : 0;
}

// Creates an empty session when none is held, so _snapshot() has to run before this call;
// afterwards it could no longer tell that there was none.
PracticeSessionData& PracticeProgressService::_storedSession(PracticeMode mode,
                                                             TrainingSubject subject) {
    const QString key = _sessionKey(mode, subject);
    // The caller is about to change the session, so its encoded text is stale.
    _encodedSessions.remove(key);
    return _sessions[key];
}

// Writes this one session and notifies nobody. On a failed write the index goes back, and a
// session created just for it disappears again.
void PracticeProgressService::saveCurrentIndex(int index, PracticeMode mode,
                                               TrainingSubject subject) {
    const Snapshot before = _snapshot(mode, subject);
    _storedSession(mode, subject).currentIndex = index;
    try {
        _persistSession(mode, subject);
    } catch (...) {
        _restore(before);
        throw;
    }
}

// A wrong answer in any mode puts the question into the wrong book or raises its count; a right
// answer takes it out only in wrong-book mode. Session, wrong set and record are stored together,
// so a failure leaves none of them changed.
QuestionAnswerRecord PracticeProgressService::recordAnswer(int index, bool isCorrect,
                                                           PracticeMode mode,
                                                           const QString& questionId,
                                                           const QStringList& selectedKeys,
                                                           TrainingSubject subject) {
    Snapshot before = _snapshot(mode, subject);
    // _snapshot() covers the session and the wrong set only; the question's record is added here
    // so that _restore() can undo it too.
    before.records = _recordSnapshot({questionId}).records;
    PracticeSessionData& session = _storedSession(mode, subject);
    session.currentIndex = index;
    const QuestionAnswerRecord record(isCorrect, selectedKeys);
    session.records.insert(questionId, record);
    bool recordChanged = false;
    bool entersBook = false;
    bool removed = false;
    if (!isCorrect) {
        // Read before the append below. The result decides whether the record gets a new entry
        // date and whether enteredWrongBook is emitted.
        entersBook = !_wrongIds.contains(questionId);
        if (entersBook) {
            _wrongIds.append(questionId);
        }
        _noteWrongAnswer(questionId, entersBook);
        recordChanged = true;
    } else if (mode == PracticeMode::wrongBook && _wrongIds.removeOne(questionId)) {
        _noteRemoval(questionId, WrongBookRemoval::answered);
        recordChanged = true;
        removed = true;
    }
    try {
        _persistAll(recordChanged ? std::optional(questionId) : std::nullopt);
    } catch (...) {
        _restore(before);
        throw;
    }
    // Runs after the answer is stored, in a batch of its own. A failure to write there is logged
    // and does not undo the answer.
    if (removed) {
        _trimRemovedRecords();
    }
    Q_EMIT answerRecorded(mode, questionId, isCorrect);
    if (entersBook) {
        Q_EMIT enteredWrongBook({questionId});
    }
    notifyListenersNextFrame();
    return record;
}

// Ids already in the book and repeats are dropped: with b in the book, the list a, b, a adds only
// a, and its wrong count goes up by one, not two.
void PracticeProgressService::addWrongIds(const QStringList& questionIds) {
    QStringList added;
    for (const QString& id : questionIds) {
        if (!_wrongIds.contains(id) && !added.contains(id)) {
            added.append(id);
        }
    }
    if (added.isEmpty()) {
        return;
    }
    _changeWrongBook(added, [this, &added] {
        _wrongIds.append(added);
        for (const QString& id : added) {
            _noteWrongAnswer(id, true);
        }
    });
    Q_EMIT enteredWrongBook(added);
    notifyListenersNextFrame();
}

void PracticeProgressService::removeFromWrongBook(const QString& questionId) {
    if (!_wrongIds.contains(questionId)) {
        return;
    }
    _changeWrongBook({questionId}, [this, &questionId] {
        _wrongIds.removeOne(questionId);
        _noteRemoval(questionId, WrongBookRemoval::manual);
    });
    _trimRemovedRecords();
    notifyListenersNextFrame();
}

// Undoes a removal without counting a new mistake: the wrong count and the entry date stay, while
// the id goes to the end of the wrong set. A question with no record gets a default one.
void PracticeProgressService::putBackIntoWrongBook(const QString& questionId) {
    if (_wrongIds.contains(questionId)) {
        return;
    }
    _changeWrongBook({questionId}, [this, &questionId] {
        _wrongIds.append(questionId);
        WrongBookRecord& record = _records[questionId];
        record.removedAtMs.reset();
        // removedHow is read only while removedAtMs is set, so this just puts it back to a fixed
        // value.
        record.removedHow = WrongBookRemoval::answered;
    });
    Q_EMIT enteredWrongBook({questionId});
    notifyListenersNextFrame();
}

// `questionIds` must name each question whose record `change` touches: only those records are
// snapshotted, written and restored.
void PracticeProgressService::_changeWrongBook(const QStringList& questionIds,
                                               const std::function<void()>& change) {
    const Snapshot before = _recordSnapshot(questionIds);
    const QStringList wrongBefore = _wrongIds;
    change();
    try {
        PreferencesStore::Batch batch(_store());
        _store().setStringList(wrongIdsKey, _wrongIds);
        for (const QString& id : questionIds) {
            _persistRecord(id);
        }
        batch.commit();
    } catch (...) {
        _restore(before);
        // _recordSnapshot() leaves the key empty, and _restore() then stops before the wrong set,
        // so it is put back separately here.
        _wrongIds = wrongBefore;
        throw;
    }
}

QList<WrongBookEntry> PracticeProgressService::wrongBookEntries() const {
    QList<WrongBookEntry> entries;
    entries.reserve(_wrongIds.size());
    // The wrong set is in the order questions entered it: read backwards, the latest first.
    for (auto id = _wrongIds.crbegin(); id != _wrongIds.crend(); ++id) {
        const WrongBookRecord record = _records.value(*id);
        entries.append({*id, localTimeAt(record.addedAtMs), record.wrongCount});
    }
    // Stable, so that questions with the same date, or none, keep the latest-entered-first order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const WrongBookEntry& left, const WrongBookEntry& right) {
                         // Dated entries come first, newest leading, then the undated. For a wrong
                         // set a, b, c where a and c share a date and b has none, the backward
                         // read gives c, b, a and the sort c, a, b.
                         return left.addedAt.has_value() && right.addedAt.has_value()
                                    ? *left.addedAt > *right.addedAt
                                    : left.addedAt.has_value() && !right.addedAt.has_value();
                     });
    return entries;
}

QList<WrongBookRemovedEntry> PracticeProgressService::removedFromWrongBook() const {
    QList<WrongBookRemovedEntry> entries;
    // Looked up once per record: a scan of the wrong set for each is quadratic in a large book.
    const QSet<QString> inBook(_wrongIds.cbegin(), _wrongIds.cend());
    for (auto it = _records.cbegin(); it != _records.cend(); ++it) {
        // A record alone does not mean removal: questions still in the book have one too, without
        // a removal time.
        if (it->removedAtMs && !inBook.contains(it.key())) {
            entries.append({it.key(), localTimeAt(*it->removedAtMs), it->removedHow,
                            localTimeAt(it->addedAtMs), it->wrongCount});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const WrongBookRemovedEntry& left, const WrongBookRemovedEntry& right) {
                  // The records are walked in no useful order, so equal times are settled by id to
                  // give the same list on each call.
                  return left.removedAt != right.removedAt ? left.removedAt > right.removedAt
                                                           : left.questionId < right.questionId;
              });
    return entries;
}

void PracticeProgressService::_noteWrongAnswer(const QString& questionId, bool entersBook) {
    WrongBookRecord& record = _records[questionId];
    // Stops at the largest int, since counting past it would be undefined behaviour.
    if (record.wrongCount < std::numeric_limits<int>::max()) {
        ++record.wrongCount;
    }
    // A further mistake on a question already in the book only raises the count; its entry date
    // stays.
    if (entersBook) {
        record.addedAtMs = _nowMs();
        record.removedAtMs.reset();
        record.removedHow = WrongBookRemoval::answered;
    }
}

void PracticeProgressService::_noteRemoval(const QString& questionId, WrongBookRemoval how) {
    WrongBookRecord& record = _records[questionId];
    record.removedAtMs = _nowMs();
    record.removedHow = how;
}

// Makes the stored record match memory: present there, it is written; absent, its key is removed.
// _trimRemovedRecords() relies on the second case to delete.
void PracticeProgressService::_persistRecord(const QString& questionId) {
    // An empty id (only from outside edits of the wrong set) would name no question's key.
    if (questionId.isEmpty()) {
        return;
    }
    const auto record = _records.constFind(questionId);
    if (record == _records.cend()) {
        _store().remove(recordKeyPrefix + questionId);
        return;
    }
    _store().setString(recordKeyPrefix + questionId, record->toJsonText());
}

void PracticeProgressService::_trimRemovedRecords() {
    // By the stored times, in the order removedFromWrongBook lists them: converting a thousand
    // times to dates for the list costs more than the rest of an answer.
    const QSet<QString> inBook(_wrongIds.cbegin(), _wrongIds.cend());
    std::vector<std::pair<qint64, QString>> removed;
    for (auto it = _records.cbegin(); it != _records.cend(); ++it) {
        if (it->removedAtMs && !inBook.contains(it.key())) {
            removed.emplace_back(*it->removedAtMs, it.key());
        }
    }
    // The size check also keeps the iterator below within the vector.
    if (removed.size() <= static_cast<size_t>(removedRecordLimit)) {
        return;
    }
    const auto kept = removed.begin() + removedRecordLimit;
    // Only the split matters, so a full sort is avoided: the newest removals end up before `kept`,
    // the older ones from it on. With a limit of 3 and removal times 10, 50, 30, 20, 40, the
    // records of 20 and 10 go.
    std::nth_element(removed.begin(), kept, removed.end(), [](const auto& left, const auto& right) {
        return left.first != right.first ? left.first > right.first : left.second < right.second;
    });
    QHash<QString, WrongBookRecord> dropped;
    for (auto it = kept; it != removed.end(); ++it) {
        // take() removes the record from memory, which makes _persistRecord() delete its key, and
        // keeps a copy for the failure case.
        dropped.insert(it->second, _records.take(it->second));
    }
    try {
        PreferencesStore::Batch batch(_store());
        for (auto it = dropped.cbegin(); it != dropped.cend(); ++it) {
            _persistRecord(it.key());
        }
        batch.commit();
    } catch (const std::exception& failure) {
        // Only old history would have gone; it stays until the next removal tries again.
        _records.insert(dropped);
        qWarning().noquote() << "Dropping old wrong-book records failed:" << failure.what();
    }
}

void PracticeProgressService::resetSession(PracticeMode mode, TrainingSubject subject) {
    // Removed from the store first: when that fails, the session in memory is still the one the
    // store holds.
    if (isStoredMode(mode)) {
        _store().remove(_sessionKey(mode, subject));
    }
    // Leaves an empty session in memory rather than none, so the next _persistAll() stores the key
    // again with an empty session. This step also drops the cached text.
    _storedSession(mode, subject) = PracticeSessionData{};
    notifyListenersNextFrame();
}

void PracticeProgressService::toggleTrainingSubject() {
    const TrainingSubject other = _trainingSubject == TrainingSubject::legal
                                      ? TrainingSubject::professional
                                      : TrainingSubject::legal;
    // Written before the member changes: when the write throws, memory and store still agree on
    // the old subject.
    _store().setString(trainingSubjectKey, trainingSubjectName(other));
    _trainingSubject = other;
    notifyListenersNextFrame();
}

PracticeProgressService::Snapshot
PracticeProgressService::_snapshot(PracticeMode mode, TrainingSubject subject) const {
    const QString key = _sessionKey(mode, subject);
    const auto session = _sessions.constFind(key);
    return {
        key, session == _sessions.cend() ? std::nullopt : std::optional(*session), _wrongIds, {}};
}

PracticeProgressService::Snapshot
PracticeProgressService::_recordSnapshot(const QStringList& questionIds) const {
    Snapshot snapshot;
    for (const QString& id : questionIds) {
        const auto record = _records.constFind(id);
        // A question without a record is noted as such, so _restore() removes a record the change
        // created instead of leaving it.
        snapshot.records.insert(id,
                                record == _records.cend() ? std::nullopt : std::optional(*record));
    }
    return snapshot;
}

void PracticeProgressService::_restore(const Snapshot& snapshot) {
    for (auto it = snapshot.records.cbegin(); it != snapshot.records.cend(); ++it) {
        if (it.value()) {
            _records.insert(it.key(), *it.value());
        } else {
            _records.remove(it.key());
        }
    }
    // An empty key marks a snapshot from _recordSnapshot(), whose session and wrong set were not
    // captured. Going on would empty the wrong set.
    if (snapshot.key.isEmpty()) {
        return;
    }
    if (snapshot.session) {
        _sessions.insert(snapshot.key, *snapshot.session);
    } else {
        _sessions.remove(snapshot.key);
    }
    // The text may already have been encoded from the session being undone, and would otherwise be
    // written by a later save.
    _encodedSessions.remove(snapshot.key);
    _wrongIds = snapshot.wrongIds;
}

void PracticeProgressService::_persistSession(PracticeMode mode, TrainingSubject subject) {
    if (!isStoredMode(mode)) {
        return;
    }
    const QString key = _sessionKey(mode, subject);
    const auto session = _sessions.constFind(key);
    if (session == _sessions.cend()) {
        _store().remove(key);
        return;
    }
    // An answer saves the sessions of all stored modes but changes at most one, so the others
    // reuse their text. This holds only while changes go through _storedSession(), which drops the
    // stale text.
    auto encoded = _encodedSessions.find(key);
    if (encoded == _encodedSessions.end()) {
        encoded = _encodedSessions.insert(key, session->toJsonText());
    }
    _store().setString(key, *encoded);
}

// `recordOf` names the one question whose record changed, or nothing when no record did. Throws
// when the write fails, leaving it to the caller to restore memory.
void PracticeProgressService::_persistAll(const std::optional<QString>& recordOf) {
    // One durable write for the whole state.
    PreferencesStore::Batch batch(_store());
    _store().setStringList(wrongIdsKey, _wrongIds);
    for (PracticeMode mode : storedPracticeModes) {
        for (TrainingSubject subject : allSubjects) {
            _persistSession(mode, subject);
        }
    }
    if (recordOf) {
        _persistRecord(*recordOf);
    }
    batch.commit();
}

} // namespace veyra
