#pragma once

#include "services/backup_content.h"
#include "services/backup_file.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <variant>

namespace veyra {

class AppContext;
class PreferencesStore;

enum class BackupImportMode {
    merge,   // see mergedBackupContent (backup_merge.h)
    replace, // every kind a backup carries becomes the backup's (the active subject only when
             // the backup has one)
};

// What the import screen shows before anything is written.
struct BackupImportPreview {
    QString fileAccount;
    QString signedInAccount;
    qint64 createdAtMs = 0;
    BackupKindCounts inFile;
    // Entries that would be added, changed or removed.
    BackupKindCounts changedByMerge;
    BackupKindCounts changedByReplace;

    bool fromAnotherAccount() const {
        return !signedInAccount.isEmpty() && fileAccount != signedInAccount;
    }
};

// Backup and restore of the candidate's progress ("备份与恢复") in one file (backup_file.h).
//
// Only the stored forms of the progress are read, each by its own key or key prefix: practice
// sessions, the wrong-question book and its records, the active subject, the scope selection,
// flags, notes, the review schedule, the timed exam being answered with its setup choices, and
// the timed exams' files. Nothing else of the store ever reaches a file: a key added later, a
// password or a token stays out unless it is named here.
//
// An import is whole or nothing, whenever the process ends. The timed exams' new files are
// written first into a staging folder beside theirs; then one durable journal write changes every
// preference and records, under "backup_import_pending", what is left to do with the files; that
// write is the import's moment. The staged files are then moved into place, the scope file is
// written and the record removed. init() at the next start finishes what a record says is left,
// or, without a record, throws a staging folder away (an import that never reached its moment).
class BackupService : public QObject {
    Q_OBJECT

public:
    static inline const QString pendingKey = QStringLiteral("backup_import_pending");

    explicit BackupService(AppContext& context);

    static BackupService& instance();
    // "Veyra 备份 2027-01-04.veyrabackup".
    static QString defaultFileName(QDate day);

    // Finishes or discards an import cut off by the end of the process. Before the other
    // services' init, which then read the finished state.
    void init();

    // The candidate's progress now, as a backup of the signed-in account made at this moment.
    BackupFile gather() const;
    // Writes gather() to `path` whole (a synced temporary file renamed over it). Throws
    // std::runtime_error with the message to show when it cannot.
    void exportTo(const QString& path) const;
    // The backup in the file at `path`, or why it is refused (a file that cannot be opened is
    // not a backup).
    static std::variant<BackupFile, BackupRefusal> readFile(const QString& path);

    BackupImportPreview preview(const BackupFile& file) const;
    // Applies `file` as `mode` says, then has the services read the new state and notify. Throws
    // std::runtime_error with the message to show when nothing could be changed; the state is
    // then as it was.
    void import(const BackupFile& file, BackupImportMode mode);

    // The staging folder of an import's timed exam files.
    QString stagingFolder() const;
    QString timedExamFolder() const;

private:
    PreferencesStore& _store() const;
    BackupContent _ownContent() const;
    void _stage(const BackupContent& own, const BackupContent& target) const;
    void _commit(const BackupContent& own, const BackupContent& target);
    // Moves the staged files into place, removes what the pending record lists, writes the scope
    // file and removes the record. Safe to run again after a cut-off run.
    void _finish();
    void _reloadServices();

    AppContext& _context;
};

} // namespace veyra
