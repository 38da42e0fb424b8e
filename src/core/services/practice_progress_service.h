#pragma once

#include "models/practice_records.h"
#include "models/question_models.h"
#include "models/wrong_book_record.h"
#include "utils/safe_change_notifier_mixin.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace veyra {

class AppContext;
class PreferencesStore;

// Everything the candidate has done while practising: per mode and subject the latest answers
// and the last position, the wrong-question set (one for both subjects) and the active subject.
// Loaded once by init(), written back on every change, changes reported after the next frame.
//
// Storage is synchronous: every operation has finished writing when it returns, and a failed
// write surfaces as std::runtime_error from the operation, which then leaves the state in memory
// as it was and sends no notification.
class PracticeProgressService : public SafeChangeNotifierMixin {
    Q_OBJECT

public:
    explicit PracticeProgressService(AppContext& context);

    static PracticeProgressService& instance();

    // Reads the wrong set, the active subject and the six sessions from the preferences; a stored
    // session that cannot be read counts as empty. No notification.
    void init();

    TrainingSubject trainingSubject() const { return _trainingSubject; }
    // A copy of the wrong set in insertion order.
    QStringList wrongIds() const { return _wrongIds; }
    // The session of the mode and subject, or a new empty one (which is not kept).
    PracticeSessionData session(PracticeMode mode, TrainingSubject subject) const;
    // Where to resume a list: its first unanswered question; when all are answered, the stored
    // position if it lies inside the list, else 0.
    int resumeIndex(PracticeMode mode, const QStringList& questionIds,
                    TrainingSubject subject) const;

    void saveCurrentIndex(int index, PracticeMode mode, TrainingSubject subject);
    // Keeps the answer as the question's latest, moves the position to `index` and updates the
    // wrong set: a wrong answer adds the question; a right one removes it in the wrong-question
    // book only.
    QuestionAnswerRecord recordAnswer(int index, bool isCorrect, PracticeMode mode,
                                      const QString& questionId, const QStringList& selectedKeys,
                                      TrainingSubject subject);
    // Adds the questions answered wrongly outside the practice sessions (a handed-in timed
    // paper) to the wrong set, by the rule of a wrong practice answer; ids already in it stay
    // where they are. No write and no notification when nothing is new.
    void addWrongIds(const QStringList& questionIds);
    // Starts the session over (empty, kept in memory) and removes its stored form; the wrong set
    // stays as it is.
    void resetSession(PracticeMode mode, TrainingSubject subject);
    void toggleTrainingSubject();

    // The wrong-question book as the wrong-book page shows it: the questions in it, newest first
    // (by when they last entered; those from before dates were kept come last, latest entered
    // first), and those that left it, most recently removed first.
    QList<WrongBookEntry> wrongBookEntries() const;
    QList<WrongBookRemovedEntry> removedFromWrongBook() const;
    // Takes a question out of the book by hand. Nothing when it is not in the book.
    void removeFromWrongBook(const QString& questionId);
    // Puts a question that left the book back, with the date it had entered and its count.
    // Nothing when it is in the book already.
    void putBackIntoWrongBook(const QString& questionId);

    // Removed questions whose records are kept: beyond this, the records of the questions that
    // left the book longest ago are dropped.
    static constexpr int removedRecordLimit = 1000;
    // "wrong_book_record_": the key of a question's record is this and its id.
    static QString wrongBookRecordKeyPrefix();

Q_SIGNALS:
    // Right after an answer is stored, before the deferred change notification: for what keeps
    // state of its own by the answers.
    void answerRecorded(PracticeMode mode, const QString& questionId, bool isCorrect);
    // Right after questions have entered the wrong-question book (by a wrong answer, a handed-in
    // timed paper, or put back) and that is stored.
    void enteredWrongBook(const QStringList& questionIds);

private:
    // What an operation may change in memory, kept to put back when its write fails.
    struct Snapshot {
        QString key;
        std::optional<PracticeSessionData> session;
        QStringList wrongIds;
        QHash<QString, std::optional<WrongBookRecord>> records;
    };

    static QString _sessionKey(PracticeMode mode, TrainingSubject subject);
    PracticeSessionData& _storedSession(PracticeMode mode, TrainingSubject subject);
    void _persistSession(PracticeMode mode, TrainingSubject subject);
    // Writes the wrong set, every stored session and, when given, that question's wrong-book
    // record, as one durable write.
    void _persistAll(const std::optional<QString>& recordOf = std::nullopt);
    Snapshot _snapshot(PracticeMode mode, TrainingSubject subject) const;
    Snapshot _recordSnapshot(const QStringList& questionIds) const;
    void _restore(const Snapshot& snapshot);
    PreferencesStore& _store();
    void _loadWrongBookRecords();
    qint64 _nowMs() const;
    // The ledger's part of a wrong answer and of a removal, in memory; the caller persists them.
    void _noteWrongAnswer(const QString& questionId, bool entersBook);
    void _noteRemoval(const QString& questionId, WrongBookRemoval how);
    void _persistRecord(const QString& questionId);
    // Applies `change` to the wrong set and the records of `questionIds` in memory and writes
    // them as one durable write; when that fails, puts both back and rethrows.
    void _changeWrongBook(const QStringList& questionIds, const std::function<void()>& change);
    // Drops the oldest removal records past the limit, in memory and in the store.
    void _trimRemovedRecords();

    AppContext& _context;
    QStringList _wrongIds;
    QHash<QString, PracticeSessionData> _sessions;
    // The JSON text of sessions that have not changed since they were last encoded, so that
    // writing all sessions re-encodes only the changed ones.
    QHash<QString, QString> _encodedSessions;
    // What the wrong-book page shows beside the wrong set, per question id.
    QHash<QString, WrongBookRecord> _records;
    TrainingSubject _trainingSubject = TrainingSubject::legal;
};

} // namespace veyra
