#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace veyra {

// How many entries of each kind a backup holds, or how many an import would change.
struct BackupKindCounts {
    int sessions = 0;
    int wrongQuestions = 0;
    int flags = 0;
    int notes = 0;
    int timedExamRecords = 0;
    int scheduleEntries = 0;

    bool operator==(const BackupKindCounts&) const = default;
};

// What a backup carries: the candidate's progress, each value in the form it is stored in (the
// texts of the preferences as texts, the timed exams' files as their bytes), so that a backup
// never depends on reading or understanding a form it only copies. Nothing else of the store is
// ever part of it: no password, token or account setting.
struct BackupContent {
    // "legal" or "professional"; nothing when none was stored.
    std::optional<QString> trainingSubject;
    QStringList scopeIds;
    // Stored session key ("practice_session_<mode>_<subject>") to its JSON text.
    QMap<QString, QString> sessions;
    QStringList wrongIds;
    // Question id to its wrong-book record's JSON text.
    QMap<QString, QString> wrongBookRecords;
    QStringList flaggedIds;
    // Question id to its note.
    QMap<QString, QString> notes;
    // Question id (the key after "review_schedule_") to the stored text.
    QMap<QString, QString> reviewSchedule;
    // The JSON text of the timed exam being answered.
    std::optional<QString> currentAttempt;
    // Setup choice key ("timed_exam_choice_…") to its text.
    QMap<QString, QString> timedExamChoices;
    // File name in the timed exams' folder ("<id>.paper.json", ".summary.json", ".review.json")
    // to its bytes.
    QMap<QString, QByteArray> timedExamFiles;

    // The entries per kind. A timed exam record is a handed-in paper (its summary) or the paper
    // being answered.
    BackupKindCounts counts() const;

    bool operator==(const BackupContent&) const = default;
};

} // namespace veyra
