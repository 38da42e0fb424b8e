/*
 * Combines the candidate's own progress with a backup's into a new content, in memory, leaving
 * both inputs as they were. The result starts as a copy of the own side and is filled kind by
 * kind: lists by union, plain maps by adding the missing keys, sessions and the wrong-question
 * book entry by entry. Timed exam files come last, because which papers belong in the result
 * depends on whose current attempt was taken.
 */
#include "services/backup_merge.h"

#include "models/practice_records.h"
#include "models/wrong_book_record.h"

#include <QSet>
#include <algorithm>

namespace veyra {

namespace {

const QString paperSuffix = QStringLiteral(".paper.json");

// The set makes each new id enter once, even when the backup repeats it: own [b, a] with backup
// [a, c, c] gives [b, a, c].
QStringList unionOf(const QStringList& own, const QStringList& backup) {
    QStringList result = own;
    QSet<QString> present(own.cbegin(), own.cend());
    for (const QString& id : backup) {
        if (!present.contains(id)) {
            present.insert(id);
            result.append(id);
        }
    }
    return result;
}

// The presence of the key decides, not its value, so an own entry with an empty text still stays.
template <class Value>
QMap<QString, Value> ownFirst(QMap<QString, Value> own, const QMap<QString, Value>& backup) {
    for (auto it = backup.cbegin(); it != backup.cend(); ++it) {
        if (!own.contains(it.key())) {
            own.insert(it.key(), it.value());
        }
    }
    return own;
}

// Works on stored texts. When one of them does not parse, the other is taken as it is; when
// neither does, the backup's is returned, since the own one is tested first.
QString mergedSession(const QString& own, const QString& backup) {
    const std::optional<PracticeSessionData> ownSession = PracticeSessionData::fromJsonText(own);
    const std::optional<PracticeSessionData> backupSession =
        PracticeSessionData::fromJsonText(backup);
    if (!ownSession) {
        return backup;
    }
    if (!backupSession) {
        return own;
    }
    PracticeSessionData merged = *ownSession;
    for (const auto& [id, record] : backupSession->records) {
        if (!merged.records.contains(id)) {
            merged.records.insert(id, record);
        }
    }
    // If no record was added, the own text goes back unchanged. Writing it anew could alter its
    // formatting, and the import preview, which compares texts, would count a change.
    return merged == *ownSession ? own : merged.toJsonText();
}

// When the record last changed: the later of its entry and its removal.
std::optional<qint64> latestDate(const QMap<QString, QString>& records, const QString& id) {
    const auto text = records.constFind(id);
    if (text == records.cend()) {
        return std::nullopt;
    }
    const std::optional<WrongBookRecord> record = WrongBookRecord::fromJsonText(*text);
    // An unreadable record or one without dates gives the same result as no record, so it cannot
    // win by date.
    if (!record || (!record->addedAtMs && !record->removedAtMs)) {
        return std::nullopt;
    }
    // A missing date counts as 0: added at 500 and removed at 800 gives 800, added at 500 alone
    // gives 500.
    return std::max(record->addedAtMs.value_or(0), record->removedAtMs.value_or(0));
}

// The wrong-question book, question by question (see the header).
void mergeWrongBook(const BackupContent& own, const BackupContent& backup, BackupContent& merged) {
    const QSet<QString> ownIn(own.wrongIds.cbegin(), own.wrongIds.cend());
    const QSet<QString> backupIn(backup.wrongIds.cbegin(), backup.wrongIds.cend());
    // Lists and records are both walked, as a question taken out of the book can still have a
    // record, and one in the book may have none.
    QStringList questions = unionOf(own.wrongIds, own.wrongBookRecords.keys());
    questions = unionOf(questions, backup.wrongIds);
    questions = unionOf(questions, backup.wrongBookRecords.keys());

    QSet<QString> inBook;
    merged.wrongBookRecords.clear();
    for (const QString& id : questions) {
        const std::optional<qint64> ownDate = latestDate(own.wrongBookRecords, id);
        const std::optional<qint64> backupDate = latestDate(backup.wrongBookRecords, id);
        const bool ownKnows = ownIn.contains(id) || own.wrongBookRecords.contains(id);
        const bool backupKnows = backupIn.contains(id) || backup.wrongBookRecords.contains(id);
        // Equal dates leave the own side the winner. If the own record was added at 100 and the
        // backup's removed at 200, the backup wins, and as its list lacks the question, the
        // question leaves the book.
        const bool backupWins =
            !ownKnows || (backupKnows && backupDate && (!ownDate || *backupDate > *ownDate));
        const bool dated = ownDate || backupDate;
        const BackupContent& winner = backupWins ? backup : own;
        const BackupContent& other = backupWins ? own : backup;
        // With a date, the winner's list alone decides, which lets a later removal take effect.
        // With none, absence from one list is not taken as a removal.
        if (dated ? (backupWins ? backupIn : ownIn).contains(id)
                  : ownIn.contains(id) || backupIn.contains(id)) {
            inBook.insert(id);
        }
        // The record is kept even for a question that is out of the book, so its removal date is
        // there for a later merge.
        if (const auto record = winner.wrongBookRecords.constFind(id);
            record != winner.wrongBookRecords.cend()) {
            merged.wrongBookRecords.insert(id, *record);
        } else if (const auto otherRecord = other.wrongBookRecords.constFind(id);
                   otherRecord != other.wrongBookRecords.cend()) {
            merged.wrongBookRecords.insert(id, *otherRecord);
        }
    }
    merged.wrongIds.clear();
    // The union gives the order, own ids first; the set only filters it.
    for (const QString& id : unionOf(own.wrongIds, backup.wrongIds)) {
        if (inBook.contains(id)) {
            merged.wrongIds.append(id);
        }
    }
}

} // namespace

BackupContent mergedBackupContent(const BackupContent& own, const BackupContent& backup) {
    BackupContent merged = own;
    merged.trainingSubject = own.trainingSubject ? own.trainingSubject : backup.trainingSubject;
    merged.scopeIds = unionOf(own.scopeIds, backup.scopeIds);
    for (auto it = backup.sessions.cbegin(); it != backup.sessions.cend(); ++it) {
        const auto ownSession = own.sessions.constFind(it.key());
        merged.sessions.insert(it.key(), ownSession == own.sessions.cend()
                                             ? it.value()
                                             : mergedSession(*ownSession, it.value()));
    }
    mergeWrongBook(own, backup, merged);
    merged.flaggedIds = unionOf(own.flaggedIds, backup.flaggedIds);
    merged.notes = ownFirst(own.notes, backup.notes);
    merged.reviewSchedule = ownFirst(own.reviewSchedule, backup.reviewSchedule);
    merged.timedExamChoices = ownFirst(own.timedExamChoices, backup.timedExamChoices);

    // The paper being answered comes whole from one side: its attempt and its questions.
    const bool backupAttempt = !own.currentAttempt && backup.currentAttempt;
    merged.currentAttempt = backupAttempt ? backup.currentAttempt : own.currentAttempt;
    for (auto it = backup.timedExamFiles.cbegin(); it != backup.timedExamFiles.cend(); ++it) {
        // Unless the backup's attempt was taken, its papers are left behind; its summaries and
        // reviews go on to the test below.
        if (it.key().endsWith(paperSuffix) && !backupAttempt) {
            continue;
        }
        // A name that both sides hold keeps the own bytes.
        if (!merged.timedExamFiles.contains(it.key())) {
            merged.timedExamFiles.insert(it.key(), it.value());
        }
    }
    if (backupAttempt) {
        // The own papers belong to no attempt then (the application removes such papers).
        for (const QString& name : own.timedExamFiles.keys()) {
            // The loop walks the names of `own`, so removing from `merged` does not disturb it.
            if (name.endsWith(paperSuffix) && !backup.timedExamFiles.contains(name)) {
                merged.timedExamFiles.remove(name);
            }
        }
    }
    return merged;
}

} // namespace veyra
