/*
 * Collects the candidate's progress from the preferences and the timed exam folder, writes it to a
 * backup file, and previews or carries out an import. An import runs in a fixed order: _stage puts
 * new files in a folder apart, _commit changes the preferences in one batch that also sets a
 * pending mark, _finish moves the files into place and clears the mark, and _reloadServices brings
 * the running services up to date. The mark is the dividing line: without it, staged files can be
 * thrown away; with it, the import has to be carried to its end, if need be by init at the next
 * start.
 */
#include "services/backup_service.h"

#include "data/json_value.h"
#include "models/practice_records.h"
#include "models/question_models.h"
#include "platform/preferences_store.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/backup_merge.h"
#include "services/practice_progress_service.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"
#include "services/review_schedule_service.h"
#include "services/stored_services.h"
#include "services/timed_exam_service.h"
#include "services/timed_exam_store.h"
#include "services/user_exam_scope_storage.h"
#include "utils/write_probe.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

namespace veyra {

namespace {

const QString trainingSubjectKey = QStringLiteral("training_subject");
const QString wrongIdsKey = QStringLiteral("wrong_question_ids");
const QString scopeIdsKey = QStringLiteral("exam_scope_selected_ids");
const QString scopeConfiguredKey = QStringLiteral("exam_scope_configured");
// Read in _finish to file the imported scope under this device's account; _commit does not write
// it, so an import leaves the signed-in account as it is.
const QString loginAccountKey = QStringLiteral("login_account");
const QString choiceKeyPrefix = QStringLiteral("timed_exam_choice_");
const QString summarySuffix = QStringLiteral(".summary.json");
const QString reviewSuffix = QStringLiteral(".review.json");

// Tells the candidate that the data is unchanged, so it belongs to failures in _stage and _commit,
// not to those in _finish.
const QString importFailedMessage = QStringLiteral("导入备份失败，数据未改动");

std::runtime_error failure(const QString& message) {
    return std::runtime_error(message.toStdString());
}

// The fixed list of keys a session can have. _ownContent reads these and _commit writes or removes
// these, so a new mode or subject has to show up here to be backed up.
QStringList storedSessionKeys() {
    QStringList keys;
    for (PracticeMode mode : storedPracticeModes) {
        for (TrainingSubject subject : {TrainingSubject::legal, TrainingSubject::professional}) {
            keys.append(QStringLiteral("practice_session_") + practiceModeName(mode) + u'_' +
                        trainingSubjectName(subject));
        }
    }
    return keys;
}

// Must accept the same names as the reader of backup files. A name accepted there but not here
// would be staged, passed over in _finish and then deleted with the staging folder.
bool isTimedExamFileName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9_-]{1,64}\\.(paper|summary|review)\\.json$"));
    return pattern.match(name).hasMatch();
}

// The texts under `prefix`, by the rest of their keys.
QMap<QString, QString> textsWithPrefix(const PreferencesStore& store, const QString& prefix) {
    QMap<QString, QString> texts;
    for (const QString& key : store.keysWithPrefix(prefix)) {
        // A key equal to the prefix has no rest to be stored under and is skipped. With the prefix
        // "timed_exam_choice_", the key "timed_exam_choice_x" is returned as "x".
        if (const std::optional<QString> text = store.getString(key); text && key != prefix) {
            texts.insert(key.sliced(prefix.size()), *text);
        }
    }
    return texts;
}

// Makes the keys under `prefix` exactly `target` (by the rest of their keys).
void writeTexts(PreferencesStore& store, const QString& prefix,
                const QMap<QString, QString>& target) {
    // The target's keys come without the prefix; full keys would match nothing here, so the stored
    // entries would be removed and new ones written with the prefix twice. An empty target clears
    // all keys under the prefix.
    for (const QString& key : store.keysWithPrefix(prefix)) {
        if (!target.contains(key.sliced(prefix.size()))) {
            store.remove(key);
        }
    }
    for (auto it = target.cbegin(); it != target.cend(); ++it) {
        store.setString(prefix + it.key(), it.value());
    }
}

void writeOptionalText(PreferencesStore& store, const QString& key,
                       const std::optional<QString>& value) {
    // No value means no key afterwards, which a later read can tell from an empty text.
    if (value) {
        store.setString(key, *value);
    } else {
        store.remove(key);
    }
}

// Counts added, altered and removed keys once each: own {a:1, b:2} against target {b:3, c:4} gives
// 3, for b altered, c added and a removed.
template <class Value>
int changedEntries(const QMap<QString, Value>& own, const QMap<QString, Value>& target) {
    int changed = 0;
    for (auto it = target.cbegin(); it != target.cend(); ++it) {
        const auto ownValue = own.constFind(it.key());
        changed += ownValue == own.cend() || *ownValue != it.value() ? 1 : 0;
    }
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        changed += target.contains(it.key()) ? 0 : 1;
    }
    return changed;
}

// With the same empty value for each id, changedEntries compares membership alone; order and
// repeated ids do not count as changes.
QMap<QString, QString> asSet(const QStringList& ids) {
    QMap<QString, QString> set;
    for (const QString& id : ids) {
        set.insert(id, QString());
    }
    return set;
}

// Each question of the wrong-question book or its ledger, with whether it is in the book and
// its record, so that a change of either counts once.
QMap<QString, QString> wrongBookEntries(const BackupContent& content) {
    QMap<QString, QString> entries;
    for (auto it = content.wrongBookRecords.cbegin(); it != content.wrongBookRecords.cend(); ++it) {
        entries.insert(it.key(), QStringLiteral("0") + it.value());
    }
    for (const QString& id : content.wrongIds) {
        // Runs after the records so that it replaces the "0" entry of a question that is in the
        // book. A record R gives "0R" outside the book and "1R" inside it; a listed question
        // without a record gives "1".
        entries.insert(id, QStringLiteral("1") + content.wrongBookRecords.value(id));
    }
    return entries;
}

// Each timed exam record with its files, and the paper being answered with its questions.
QMap<QString, QByteArray> timedExamEntries(const BackupContent& content) {
    QMap<QString, QByteArray> entries;
    for (auto it = content.timedExamFiles.cbegin(); it != content.timedExamFiles.cend(); ++it) {
        if (it.key().endsWith(summarySuffix)) {
            const QString id = it.key().chopped(summarySuffix.size());
            // Summary and review are joined into one value, so a change of both still counts as
            // one record. A missing review adds nothing after the line break.
            entries.insert(id, it.value() + '\n' + content.timedExamFiles.value(id + reviewSuffix));
        }
    }
    if (content.currentAttempt) {
        QByteArray attempt = content.currentAttempt->toUtf8();
        for (auto it = content.timedExamFiles.cbegin(); it != content.timedExamFiles.cend(); ++it) {
            attempt += it.key().endsWith(QStringLiteral(".paper.json")) ? it.value() : QByteArray();
        }
        // This key cannot meet a record's id, since file names admit neither a line break nor a
        // space in the id.
        entries.insert(QStringLiteral("\n current"), attempt);
    }
    return entries;
}

// The subject, the scope and the setup choices have no field in the counts, so an import can
// change these while all the numbers are 0.
BackupKindCounts changedCounts(const BackupContent& own, const BackupContent& target) {
    BackupKindCounts counts;
    counts.sessions = changedEntries(own.sessions, target.sessions);
    counts.wrongQuestions = changedEntries(wrongBookEntries(own), wrongBookEntries(target));
    counts.flags = changedEntries(asSet(own.flaggedIds), asSet(target.flaggedIds));
    counts.notes = changedEntries(own.notes, target.notes);
    counts.timedExamRecords = changedEntries(timedExamEntries(own), timedExamEntries(target));
    counts.scheduleEntries = changedEntries(own.reviewSchedule, target.reviewSchedule);
    return counts;
}

// Goes through UTF-16 because a path built from a narrow string is read in the system's code page
// on Windows, which would garble names outside it.
std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// Writes `content` whole and synced before it replaces `path`.
void saveWhole(const QString& path, const QByteArray& content) {
    // QSaveFile writes to a temporary file and puts it in place at commit. If opening, a short
    // write or the commit fails, whatever was at `path` before is still there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    }
}

// A text without a "remove" list gives no names, so nothing gets deleted. The names are tested
// against the pattern again, because _finish hands them to QFile::remove.
QStringList filesToRemove(const std::string& pendingText) {
    QStringList names;
    const Json pending = parseJson(pendingText, false);
    if (const Json* list = jsonMember(pending, "remove"); list && list->is_array()) {
        for (const Json& name : *list) {
            if (name.is_string() && isTimedExamFileName(jsonStringToQString(name))) {
                names.append(jsonStringToQString(name));
            }
        }
    }
    return names;
}

} // namespace

BackupService::BackupService(AppContext& context) : _context(context) {}

BackupService& BackupService::instance() {
    return AppContext::current().service<BackupService>();
}

QString BackupService::defaultFileName(QDate day) {
    return QStringLiteral("Veyra 备份 ") + day.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".veyrabackup");
}

// Lies in the data folder beside the timed exams, since _finish moves the files by renaming them,
// which does not work across file systems.
QString BackupService::stagingFolder() const {
    return _context.dataDir() + QStringLiteral("/backup_import");
}

QString BackupService::timedExamFolder() const {
    return _context.dataDir() + QStringLiteral("/timed_exams");
}

PreferencesStore& BackupService::_store() const {
    return _context.preferences();
}

void BackupService::init() {
    // The mark tells two leftovers apart. With it, the preferences already hold the imported state
    // and the files still have to follow; without it, a staging folder comes from an import that
    // did not reach its commit. A failure of _finish is logged and the start goes on.
    if (_store().contains(pendingKey)) {
        try {
            _finish();
        } catch (const std::exception& error) {
            qWarning().noquote() << "Finishing the interrupted backup import failed:"
                                 << error.what();
        }
    } else if (QDir(stagingFolder()).exists()) {
        qInfo().noquote() << "Discarding the files of a backup import that never took place";
        QDir(stagingFolder()).removeRecursively();
    }
}

// Builds the same structure a backup file is read into, so that gather, preview and import can
// compare and merge both sides directly. Lists that were not stored become empty ones.
BackupContent BackupService::_ownContent() const {
    const PreferencesStore& store = _store();
    BackupContent content;
    content.trainingSubject = store.getString(trainingSubjectKey);
    content.scopeIds = _context.service<AppSettingsService>().selectedScopeIds();
    for (const QString& key : storedSessionKeys()) {
        if (const std::optional<QString> text = store.getString(key)) {
            content.sessions.insert(key, *text);
        }
    }
    content.wrongIds = store.getStringList(wrongIdsKey).value_or(QStringList());
    content.wrongBookRecords =
        textsWithPrefix(store, PracticeProgressService::wrongBookRecordKeyPrefix());
    content.flaggedIds =
        store.getStringList(QuestionFlagService::storageKey()).value_or(QStringList());
    content.notes = textsWithPrefix(store, QuestionNoteService::keyPrefix());
    content.reviewSchedule = textsWithPrefix(store, ReviewScheduleService::entryKeyPrefix());
    content.currentAttempt = store.getString(TimedExamStore::currentAttemptKey);
    for (auto [key, text] : textsWithPrefix(store, choiceKeyPrefix).asKeyValueRange()) {
        // The helper cut the prefix off, but a backup holds choices under their full keys, so it
        // is put back.
        content.timedExamChoices.insert(choiceKeyPrefix + key, text);
    }
    const QDir folder(timedExamFolder());
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        if (!isTimedExamFileName(name)) {
            continue;
        }
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            content.timedExamFiles.insert(name, file.readAll());
        } else {
            // A file that cannot be opened is left out and logged, and the rest is still gathered.
            qWarning().noquote() << "Timed exam file cannot be read for the backup:" << name;
        }
    }
    return content;
}

BackupFile BackupService::gather() const {
    // The time comes from the application's exam clock and is converted to milliseconds since
    // 1970, the unit of createdAtMs.
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           _context.examClockNow().wall.time_since_epoch())
                           .count();
    return BackupFile{_context.service<AppSettingsService>().loginAccount(), now, _ownContent()};
}

void BackupService::exportTo(const QString& path) const {
    try {
        // Gathering and writing share one try block, so the candidate gets the same message for a
        // failure of either, and the detail goes to the log.
        saveWhole(path, gather().toBytes());
    } catch (const std::exception& error) {
        qWarning().noquote() << "Exporting the backup failed:" << error.what();
        throw failure(QStringLiteral("备份导出失败，请换一个位置再试"));
    }
}

std::variant<BackupFile, BackupRefusal> BackupService::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened shares the refusal of a foreign file; there is no separate
        // one for read errors.
        return BackupRefusal::notABackup;
    }
    return BackupFile::fromBytes(file.readAll());
}

// Computes both import modes against the present state and writes nothing. The merge count uses
// the same function as import, so the two agree as long as the progress does not change in
// between. Both accounts are handed back for the caller to compare.
BackupImportPreview BackupService::preview(const BackupFile& file) const {
    const BackupContent own = _ownContent();
    BackupImportPreview preview;
    preview.fileAccount = file.account;
    preview.signedInAccount = _context.service<AppSettingsService>().loginAccount();
    preview.createdAtMs = file.createdAtMs;
    preview.inFile = file.content.counts();
    preview.changedByMerge = changedCounts(own, mergedBackupContent(own, file.content));
    preview.changedByReplace = changedCounts(own, file.content);
    return preview;
}

void BackupService::import(const BackupFile& file, BackupImportMode mode) {
    // Read anew instead of taken from the preview, so answers given since then take part in the
    // merge.
    const BackupContent own = _ownContent();
    const BackupContent target =
        mode == BackupImportMode::replace ? file.content : mergedBackupContent(own, file.content);
    // Neither step touches the timed exam folder. If one fails, the staged files are dropped and
    // the caller gets an exception.
    try {
        _stage(own, target);
        _commit(own, target);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Importing the backup failed:" << error.what();
        QDir(stagingFolder()).removeRecursively();
        throw failure(importFailedMessage);
    }
    try {
        _finish();
    } catch (const std::exception& error) {
        // The import has taken place; the next start moves what is left.
        qWarning().noquote() << "Moving the imported files into place failed:" << error.what();
    }
    // Runs even if _finish failed, because the preferences have changed by now and the services
    // must not go on with what they read before.
    _reloadServices();
}

void BackupService::_stage(const BackupContent& own, const BackupContent& target) const {
    QDir staging(stagingFolder());
    // _finish moves each file with a fitting name that it finds here, so a leftover of an earlier
    // import would slip in among the new ones. If the folder cannot be cleared, the import stops.
    if (staging.exists() && !staging.removeRecursively()) {
        throw std::runtime_error("cannot clear the staging folder");
    }
    if (!QDir().mkpath(stagingFolder())) {
        throw std::runtime_error("cannot create the staging folder");
    }
    for (auto it = target.timedExamFiles.cbegin(); it != target.timedExamFiles.cend(); ++it) {
        // A file the state holds already as it is stays where it is.
        if (own.timedExamFiles.contains(it.key()) &&
            own.timedExamFiles.value(it.key()) == it.value()) {
            continue;
        }
        const WriteProbe probe(ProbedWrite::timedExamFileSave);
        // Each new or changed file must be complete here before _commit sets the mark, since
        // _finish has no other source for it, above all after a restart.
        saveWhole(staging.filePath(it.key()), it.value());
    }
}

void BackupService::_commit(const BackupContent& own, const BackupContent& target) {
    PreferencesStore& store = _store();
    Json remove = Json::array();
    // What to delete is worked out now and stored with the mark: after a restart neither `own` nor
    // `target` exists any more.
    for (const QString& name : own.timedExamFiles.keys()) {
        if (!target.timedExamFiles.contains(name)) {
            remove.push_back(name.toStdString());
        }
    }
    // The mark is needed even with an empty list, because its presence alone tells init that
    // staged files are to be moved and not discarded.
    Json pending = Json::object();
    pending["remove"] = std::move(remove);

    const WriteProbe probe(ProbedWrite::backupImportCommit);
    // The changes and the mark go into one batch. Were the mark stored separately, a stop in
    // between could leave the new preferences in place while init throws the staged files away.
    PreferencesStore::Batch batch(store);
    // A backup without an active subject has nothing to say about it (the service keeps its
    // subject when none is stored), so the own one stays.
    if (target.trainingSubject) {
        store.setString(trainingSubjectKey, *target.trainingSubject);
    }
    store.setStringList(scopeIdsKey, target.scopeIds);
    // The flag follows the list, so an empty selection is stored as a scope that was not
    // configured.
    store.setBool(scopeConfiguredKey, !target.scopeIds.isEmpty());
    // Walks all possible keys and not just the target's, so that a session the target lacks is
    // removed; otherwise a replace would leave old sessions behind.
    for (const QString& key : storedSessionKeys()) {
        writeOptionalText(store, key,
                          target.sessions.contains(key)
                              ? std::optional<QString>(target.sessions.value(key))
                              : std::nullopt);
    }
    store.setStringList(wrongIdsKey, target.wrongIds);
    writeTexts(store, PracticeProgressService::wrongBookRecordKeyPrefix(), target.wrongBookRecords);
    store.setStringList(QuestionFlagService::storageKey(), target.flaggedIds);
    writeTexts(store, QuestionNoteService::keyPrefix(), target.notes);
    writeTexts(store, ReviewScheduleService::entryKeyPrefix(), target.reviewSchedule);
    writeOptionalText(store, TimedExamStore::currentAttemptKey, target.currentAttempt);
    QMap<QString, QString> choices;
    for (auto [key, text] : target.timedExamChoices.asKeyValueRange()) {
        // writeTexts adds the prefix itself, so it is cut off here.
        choices.insert(key.sliced(choiceKeyPrefix.size()), text);
    }
    writeTexts(store, choiceKeyPrefix, choices);
    store.setString(pendingKey, QString::fromStdString(pending.dump()));
    batch.commit();
}

// Can be run again after an interruption: files already moved are no longer in the staging folder,
// and deleting one that is gone does no harm. It takes what it needs from the store and the disk,
// so it works the same from import and from init.
void BackupService::_finish() {
    PreferencesStore& store = _store();
    const std::optional<QString> pending = store.getString(pendingKey);
    if (!pending) {
        return;
    }
    const WriteProbe probe(ProbedWrite::backupImportFinish);
    const QDir staging(stagingFolder());
    const QDir folder(timedExamFolder());
    // Comes before the moves, as a rename into a missing folder fails.
    if (!QDir().mkpath(folder.path())) {
        throw std::runtime_error("cannot create the timed exam folder");
    }
    for (const QString& name : staging.entryList(QDir::Files)) {
        // Other names, such as a temporary file left by an interrupted save, stay behind and go
        // with the folder.
        if (!isTimedExamFileName(name)) {
            continue;
        }
        std::error_code error;
        // std::filesystem::rename replaces an existing file, which a changed exam file needs;
        // QFile::rename would refuse.
        std::filesystem::rename(nativePath(staging.filePath(name)),
                                nativePath(folder.filePath(name)), error);
        if (error) {
            throw std::runtime_error("cannot move " + name.toStdString() + ": " + error.message());
        }
    }
    for (const QString& name : filesToRemove(pending->toStdString())) {
        // The result is not checked, since the file may have been deleted in an earlier run.
        QFile::remove(folder.filePath(name));
    }
    // The scope is also saved per account. Both values are read from the store, which already
    // holds the imported scope; without an account or with an empty scope this step is skipped.
    const QString account = store.getString(loginAccountKey).value_or(QString());
    const QStringList scopeIds = store.getStringList(scopeIdsKey).value_or(QStringList());
    if (!account.trimmed().isEmpty() && !scopeIds.isEmpty()) {
        UserExamScopeStorage::save(scopeIds, account);
    }
    QDir(stagingFolder()).removeRecursively();
    // The mark goes last, so a stop or an exception at an earlier step leaves it in place and the
    // next init runs the method again.
    store.remove(pendingKey);
}

void BackupService::_reloadServices() {
    AppSettingsService& settings = _context.service<AppSettingsService>();
    PracticeProgressService& progress = _context.service<PracticeProgressService>();
    QuestionFlagService& flags = _context.service<QuestionFlagService>();
    QuestionNoteService& notes = _context.service<QuestionNoteService>();
    ReviewScheduleService& review = _context.service<ReviewScheduleService>();
    TimedExamService& timedExams = _context.service<TimedExamService>();
    // All services are reloaded before the first listener is told, so a listener that looks at
    // several of them does not find some still in the old state.
    initStoredServices(_context);
    settings.notifyListenersNextFrame();
    progress.notifyListenersNextFrame();
    review.notifyListenersNextFrame();
    flags.notifyListenersNextFrame();
    notes.notifyListenersNextFrame();
    timedExams.notifyListenersNextFrame();
}

} // namespace veyra
