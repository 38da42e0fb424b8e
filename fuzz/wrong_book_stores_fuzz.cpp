// The stored forms of flags, notes and the wrong-question book's ledger → their readers.
//
// The whole input, as text, is read as a wrong-book record: a record that reads writes back to a
// text that reads as the same record, in the same form. Then the input, as lines, describes
// preferences that are loaded by the practice progress, flag and note services; loading never
// throws, every entry it skips is logged, what it loads is well formed and is exactly what the
// readable entries say, and what the services write after loading reads back as they hold it.
//
// One line per preference, its first character the kind, its fields separated by tabs:
//   w IDS...        the wrong set (a list)          f IDS...      the flags (a list)
//   F TEXT          the flags as a text             r ID TEXT     a wrong-book record (a text)
//   R ID            a wrong-book record, a boolean  n ID TEXT     a note (a text)
//   N ID ITEMS...   a note, a list
// Later lines for the same key replace earlier ones, as later writes do.
#include "data/ecma_text.h"
#include "fuzz_check.h"
#include "models/stored_json.h"
#include "models/wrong_book_record.h"
#include "platform/preferences_store.h"
#include "services/app_context.h"
#include "services/practice_progress_service.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>

using namespace veyra;

namespace {

const QString wrongIdsKey = QStringLiteral("wrong_question_ids");

QStringList warnings;

void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) {
        warnings.append(message);
    }
}

bool loggedFor(const QString& key) {
    return std::any_of(warnings.cbegin(), warnings.cend(),
                       [&key](const QString& warning) { return warning.endsWith(key); });
}

void checkRecordText(const QString& text) {
    const std::optional<WrongBookRecord> record = WrongBookRecord::fromJsonText(text);
    if (!record) {
        return;
    }
    VEYRA_FUZZ_CHECK(record->wrongCount >= 0, "a count is never negative");
    for (const auto time : {record->addedAtMs, record->removedAtMs}) {
        VEYRA_FUZZ_CHECK(!time || (*time >= 0 && *time <= stored_json::latestStoredMilliseconds),
                         "a time lies between 1970 and 2100");
    }
    VEYRA_FUZZ_CHECK(record->removedAtMs || record->removedHow == WrongBookRemoval::answered,
                     "a record without a removal carries no way of leaving");
    const QString written = record->toJsonText();
    const std::optional<WrongBookRecord> again = WrongBookRecord::fromJsonText(written);
    VEYRA_FUZZ_CHECK(again == record, "a written record reads back the same");
    VEYRA_FUZZ_CHECK(again->toJsonText() == written, "a record read back writes the same text");
}

// One context for every input, over a memory-backed folder where possible: every input writes
// the store a few times.
AppContext& context() {
    static QTemporaryDir* const folder =
        new QTemporaryDir(QDir(QStringLiteral("/dev/shm")).exists()
                              ? QStringLiteral("/dev/shm/veyra-fuzz-XXXXXX")
                              : QDir::tempPath() + QStringLiteral("/veyra-fuzz-XXXXXX"));
    static AppContext* const shared = [] {
        AppContextOptions options;
        options.dataDir = folder->path();
        options.documentsDir = folder->path();
        options.frameMode = FrameScheduler::Mode::Manual;
        auto* created = new AppContext(std::move(options));
        AppContext::setCurrent(created);
        return created;
    }();
    return *shared;
}

// Replaces everything the store holds by what the lines describe, as one write.
void fillStore(PreferencesStore& store, const QByteArray& input) {
    PreferencesStore::Batch batch(store);
    for (const QString& key : store.keysWithPrefix(QString())) {
        store.remove(key);
    }
    const QString recordPrefix = PracticeProgressService::wrongBookRecordKeyPrefix();
    const QString notePrefix = QuestionNoteService::keyPrefix();
    const QString flagsKey = QuestionFlagService::storageKey();
    for (const QByteArray& line : input.split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        const QString rest = QString::fromUtf8(line.mid(1));
        QStringList fields = rest.split(u'\t');
        const QString first = fields.first();
        const QString second = fields.size() > 1 ? rest.mid(first.size() + 1) : QString();
        switch (line.at(0)) {
        case 'w':
            store.setStringList(wrongIdsKey, rest.isEmpty() ? QStringList() : fields);
            break;
        case 'f':
            store.setStringList(flagsKey, rest.isEmpty() ? QStringList() : fields);
            break;
        case 'F':
            store.setString(flagsKey, rest);
            break;
        case 'r':
            store.setString(recordPrefix + first, second);
            break;
        case 'R':
            store.setBool(recordPrefix + rest, line.size() % 2 == 0);
            break;
        case 'n':
            store.setString(notePrefix + first, second);
            break;
        case 'N':
            fields.removeFirst();
            store.setStringList(notePrefix + first, fields);
            break;
        default:
            break;
        }
    }
    batch.commit();
}

std::optional<WrongBookRecord> readableRecord(const PreferencesStore& store, const QString& key) {
    const QString id = key.sliced(PracticeProgressService::wrongBookRecordKeyPrefix().size());
    const std::optional<QString> text = store.getString(key);
    if (id.isEmpty() || !text) {
        return std::nullopt;
    }
    checkRecordText(*text);
    return WrongBookRecord::fromJsonText(*text);
}

// The wrong-question book as the stored entries describe it: the wrong set newest first (the
// latest entered first among equal or missing dates, those without a date last), and the
// removed questions most recently removed first.
void checkProgress(PracticeProgressService& progress, const PreferencesStore& store) {
    warnings.clear();
    progress.init();
    QStringList wrong = store.getStringList(wrongIdsKey).value_or(QStringList());
    wrong.removeDuplicates();
    VEYRA_FUZZ_CHECK(progress.wrongIds() == wrong, "the wrong set is the stored one, once each");

    const QString prefix = PracticeProgressService::wrongBookRecordKeyPrefix();
    QHash<QString, WrongBookRecord> records;
    for (const QString& key : store.keysWithPrefix(prefix)) {
        if (const auto record = readableRecord(store, key)) {
            records.insert(key.sliced(prefix.size()), *record);
        } else {
            VEYRA_FUZZ_CHECK(loggedFor(key), "a record that cannot be read is logged");
        }
    }
    QList<WrongBookEntry> book;
    for (auto id = wrong.crbegin(); id != wrong.crend(); ++id) {
        const WrongBookRecord record = records.value(*id);
        book.append({*id,
                     record.addedAtMs
                         ? std::optional(QDateTime::fromMSecsSinceEpoch(*record.addedAtMs))
                         : std::nullopt,
                     record.wrongCount});
    }
    std::stable_sort(book.begin(), book.end(), [](const auto& left, const auto& right) {
        return left.addedAt && (!right.addedAt || *left.addedAt > *right.addedAt);
    });
    VEYRA_FUZZ_CHECK(progress.wrongBookEntries() == book,
                     "the book lists the wrong set by the readable records");

    const QSet<QString> inBook(wrong.cbegin(), wrong.cend());
    QList<WrongBookRemovedEntry> removed;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        if (it->removedAtMs && !inBook.contains(it.key())) {
            removed.append(
                {it.key(), QDateTime::fromMSecsSinceEpoch(*it->removedAtMs), it->removedHow,
                 it->addedAtMs ? std::optional(QDateTime::fromMSecsSinceEpoch(*it->addedAtMs))
                               : std::nullopt,
                 it->wrongCount});
        }
    }
    std::sort(removed.begin(), removed.end(), [](const auto& left, const auto& right) {
        return left.removedAt != right.removedAt ? left.removedAt > right.removedAt
                                                 : left.questionId < right.questionId;
    });
    VEYRA_FUZZ_CHECK(progress.removedFromWrongBook() == removed,
                     "the removed list holds the readable records of questions out of the book");
}

void checkFlags(QuestionFlagService& flags, const PreferencesStore& store) {
    warnings.clear();
    flags.init();
    const QStringList stored =
        store.getStringList(QuestionFlagService::storageKey()).value_or(QStringList());
    QStringList expected;
    for (const QString& id : stored) {
        if (!id.isEmpty() && !expected.contains(id)) {
            expected.append(id);
        }
    }
    VEYRA_FUZZ_CHECK(flags.flaggedIds() == expected, "the flags are the stored ids, once each");
    VEYRA_FUZZ_CHECK(expected.size() == stored.size() || !warnings.isEmpty(),
                     "a skipped flag is logged");
    for (const QString& id : expected) {
        VEYRA_FUZZ_CHECK(flags.isFlagged(id), "every listed flag is set");
    }
}

void checkNotes(QuestionNoteService& notes, const PreferencesStore& store) {
    warnings.clear();
    notes.init();
    const QString prefix = QuestionNoteService::keyPrefix();
    QHash<QString, QString> expected;
    for (const QString& key : store.keysWithPrefix(prefix)) {
        const QString id = key.sliced(prefix.size());
        const std::optional<QString> text = store.getString(key);
        // Only a note the note service could have kept reads: one that is not blank and not
        // longer than a note may be.
        if (id.isEmpty() || !text || isBlankText(*text) ||
            text->size() > QuestionNoteService::maximumLength) {
            VEYRA_FUZZ_CHECK(loggedFor(key), "a note that cannot be read is logged");
            continue;
        }
        expected.insert(id, *text);
    }
    VEYRA_FUZZ_CHECK(notes.notes() == expected, "the notes are the readable stored ones");
}

void fuzzOne(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkRecordText(QString::fromUtf8(input));

    AppContext& app = context();
    PreferencesStore& store = app.preferences();
    PracticeProgressService& progress = app.service<PracticeProgressService>();
    QuestionFlagService& flags = app.service<QuestionFlagService>();
    QuestionNoteService& notes = app.service<QuestionNoteService>();
    fillStore(store, input);
    const QtMessageHandler previous = qInstallMessageHandler(&keepWarning);
    try {
        checkProgress(progress, store);
        checkFlags(flags, store);
        checkNotes(notes, store);

        // What the services write after loading reads back as they hold it.
        // A question of the book taken out by hand (one with an id: a record needs one).
        for (const QString& id : progress.wrongIds()) {
            if (!id.isEmpty()) {
                progress.removeFromWrongBook(id);
                break;
            }
        }
        progress.recordAnswer(0, false, PracticeMode::sequential, QStringLiteral("fuzz-wrong"), {},
                              TrainingSubject::legal);
        flags.setFlagged(QStringLiteral("fuzz-flag"), true);
        const QStringList notedIds = notes.notes().keys();
        notes.setNote(notedIds.isEmpty() ? QStringLiteral("fuzz-note") : notedIds.front(),
                      QStringLiteral("written after loading"));
        const QList<WrongBookEntry> book = progress.wrongBookEntries();
        const QList<WrongBookRemovedEntry> removed = progress.removedFromWrongBook();
        const QStringList flagged = flags.flaggedIds();
        const QHash<QString, QString> noted = notes.notes();
        progress.init();
        flags.init();
        notes.init();
        VEYRA_FUZZ_CHECK(progress.wrongBookEntries() == book, "the book reads back as written");
        VEYRA_FUZZ_CHECK(progress.removedFromWrongBook() == removed,
                         "the removed list reads back as written");
        VEYRA_FUZZ_CHECK(flags.flaggedIds() == flagged, "the flags read back as written");
        VEYRA_FUZZ_CHECK(notes.notes() == noted, "the notes read back as written");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "thrown: %s\n", failure.what());
        VEYRA_FUZZ_CHECK(false, "loading and writing what was loaded throw nothing");
    }
    qInstallMessageHandler(previous);
    app.frames().flush();
}

} // namespace

// The application object belongs to the main thread; the services run on the fuzzing thread.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Kept until the process ends, as the application's is.
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    onBoundedStack([=] { fuzzOne(data, size); });
    return 0;
}
