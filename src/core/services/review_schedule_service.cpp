/*
 * Keeps one schedule entry per question in memory, mirrored in the preferences store. Signals from
 * the practice progress service drive it: entering the wrong-question book sets the first step,
 * and a review answer moves a due question on or back. Both paths, and the repair done by init(),
 * go through _apply, which writes first and updates memory afterwards. The due lists are worked
 * out from memory at each call, so they follow the calendar day without a timer, but they are
 * empty until init() has run.
 */
#include "services/review_schedule_service.h"

#include "models/stored_json.h"
#include "platform/preferences_store.h"
#include "services/app_context.h"
#include "services/practice_progress_service.h"
#include "services/question_bank_service.h"

#include <QDateTime>
#include <QDebug>
#include <algorithm>
#include <limits>

namespace veyra {

namespace {

const QString entryPrefix = QStringLiteral("review_schedule_");

QString entryKey(const QString& questionId) {
    return entryPrefix + questionId;
}

} // namespace

ReviewScheduleService::ReviewScheduleService(AppContext& context)
    : SafeChangeNotifierMixin(context.frames()), _context(context) {
    PracticeProgressService& progress = context.service<PracticeProgressService>();
    connect(&progress, &PracticeProgressService::answerRecorded, this,
            &ReviewScheduleService::_onAnswerRecorded);
    connect(&progress, &PracticeProgressService::enteredWrongBook, this,
            &ReviewScheduleService::_onEnteredWrongBook);
}

ReviewScheduleService& ReviewScheduleService::instance() {
    return AppContext::current().service<ReviewScheduleService>();
}

QString ReviewScheduleService::entryKeyPrefix() {
    return entryPrefix;
}

PreferencesStore& ReviewScheduleService::_store() {
    return _context.preferences();
}

void ReviewScheduleService::init() {
    // A second call, as after a backup import, must not leave entries of the replaced store
    // behind.
    _entries.clear();
    const PreferencesStore& store = _store();
    for (const QString& key : store.keysWithPrefix(entryPrefix)) {
        const QString id = key.sliced(entryPrefix.size());
        const std::optional<QString> text = store.getString(key);
        const auto entry = text ? ReviewScheduleEntry::fromJsonText(*text) : std::nullopt;
        // A key that is just the prefix gives an empty id and is skipped too. A skipped question
        // that is in the book counts as having no entry below, so it restarts at the first step
        // and its unreadable text is overwritten.
        if (id.isEmpty() || !entry) {
            qWarning().noquote() << "Stored review schedule entry cannot be read, skipping it:"
                                 << key;
            continue;
        }
        _entries.insert(id, *entry);
    }
    QHash<QString, ReviewScheduleEntry> missing;
    const QDate day = today();
    for (const WrongBookEntry& inBook :
         _context.service<PracticeProgressService>().wrongBookEntries()) {
        const QString& id = inBook.questionId;
        const auto found = _entries.constFind(id);
        // A question mastered before it last entered the book is due again: the entry's reset
        // was cut off (the process ended between the answer's write and this one's).
        const bool enteredSinceMastered = found != _entries.cend() && found->mastered &&
                                          inBook.addedAt && inBook.addedAt->date() >= found->day;
        if (!id.isEmpty() && (found == _entries.cend() || enteredSinceMastered)) {
            // Due today, unlike in enter(), where the first review comes an interval later.
            missing.insert(id, ReviewScheduleEntry::scheduled(0, day));
        }
    }
    try {
        _apply(missing);
    } catch (const std::exception& failure) {
        // They would be scheduled the same way at the next start: due that day.
        qWarning().noquote() << "Scheduling the wrong-question book for review failed:"
                             << failure.what();
        _entries.insert(missing);
    }
}

QDate ReviewScheduleService::today() const {
    const qint64 now = stored_json::epochMilliseconds(_context.examClockNow().wall);
    return QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime).date();
}

std::optional<ReviewScheduleEntry> ReviewScheduleService::entry(const QString& questionId) const {
    const auto found = _entries.constFind(questionId);
    if (found == _entries.cend()) {
        return std::nullopt;
    }
    return *found;
}

QStringList ReviewScheduleService::dueIds() const {
    const QDate day = today();
    QStringList due;
    for (auto it = _entries.cbegin(); it != _entries.cend(); ++it) {
        if (it->isDueBy(day)) {
            due.append(it.key());
        }
    }
    const QStringList book = _context.service<PracticeProgressService>().wrongIds();
    QHash<QString, qsizetype> bookPlace;
    for (qsizetype place = 0; place < book.size(); ++place) {
        bookPlace.insert(book.at(place), place);
    }
    // Ids outside the book get the largest place, so they sort behind its questions, and the id
    // decides between two of them. If c was due on 2 May and b (place 0), a (place 4) and z (not
    // in the book) on 3 May, the order is c, b, a, z. The final comparison by id matters because
    // the hash yields its keys in no fixed order.
    const auto placeOf = [&bookPlace](const QString& id) {
        return bookPlace.value(id, std::numeric_limits<qsizetype>::max());
    };
    std::sort(due.begin(), due.end(), [&](const QString& a, const QString& b) {
        const QDate dueA = _entries.value(a).day;
        const QDate dueB = _entries.value(b).day;
        if (dueA != dueB) {
            return dueA < dueB;
        }
        const qsizetype placeA = placeOf(a);
        const qsizetype placeB = placeOf(b);
        if (placeA != placeB) {
            return placeA < placeB;
        }
        return a < b;
    });
    return due;
}

QuestionList ReviewScheduleService::dueQuestions(TrainingSubject subject) const {
    return QuestionBankService::instance().flaggedQuestions(dueIds(), subject);
}

std::optional<ReviewScheduleService::NextDue>
ReviewScheduleService::nextDue(TrainingSubject subject) const {
    const QDate day = today();
    QStringList later;
    for (auto it = _entries.cbegin(); it != _entries.cend(); ++it) {
        if (!it->mastered && it->day > day) {
            later.append(it.key());
        }
    }
    // The questions do not come sorted by day, so an earlier day restarts the count at 1 and an
    // equal day adds to it. Due days of 8, 6, 6 and 9 May give 8 May with 1, then 6 May with 1,
    // then 6 May with 2; 9 May changes nothing.
    std::optional<NextDue> next;
    for (const Question& question :
         QuestionBankService::instance().flaggedQuestions(later, subject)) {
        const QDate due = _entries.value(question.id()).day;
        if (!next || due < next->day) {
            next = NextDue{due, 1};
        } else if (due == next->day) {
            ++next->count;
        }
    }
    return next;
}

void ReviewScheduleService::enter(const QStringList& questionIds) {
    // The new entry does not depend on the old one, so all ids share it, and an id listed twice is
    // written once.
    const ReviewScheduleEntry first = ReviewScheduleEntry::scheduled(
        0, today().addDays(ReviewScheduleEntry::intervalDays.front()));
    QHash<QString, ReviewScheduleEntry> changes;
    for (const QString& id : questionIds) {
        if (!id.isEmpty()) {
            changes.insert(id, first);
        }
    }
    if (_apply(changes)) {
        notifyListenersNextFrame();
    }
}

void ReviewScheduleService::recordReviewAnswer(const QString& questionId, bool isCorrect) {
    // The day is read once, so the due check and the move agree even when midnight passes between
    // them.
    const QDate day = today();
    const auto found = _entries.constFind(questionId);
    if (found == _entries.cend() || !found->isDueBy(day)) {
        return;
    }
    if (_apply({{questionId, found->afterAnswer(isCorrect, day)}})) {
        notifyListenersNextFrame();
    }
}

bool ReviewScheduleService::_apply(const QHash<QString, ReviewScheduleEntry>& changes) {
    QHash<QString, ReviewScheduleEntry> changed;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // An id without an entry yields nullopt, which differs from every entry, so new questions
        // always count as changed. Entering the same question twice on one day writes and reports
        // nothing the second time.
        if (entry(it.key()) != *it) {
            changed.insert(it.key(), *it);
        }
    }
    if (changed.isEmpty()) {
        return false;
    }
    {
        // All entries go into one batch, and memory is touched only after the commit. An exception
        // on the way therefore leaves _entries as it was, which init() relies on when it catches
        // one.
        PreferencesStore::Batch batch(_store());
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            _store().setString(entryKey(it.key()), it->toJsonText());
        }
        batch.commit();
    }
    _entries.insert(changed);
    return true;
}

void ReviewScheduleService::_onAnswerRecorded(PracticeMode mode, const QString& questionId,
                                              bool isCorrect) {
    if (mode != PracticeMode::review) {
        return;
    }
    // Exceptions end here because this runs as a slot: Qt does not support throwing through a
    // signal emission, and the answer itself belongs to the progress service.
    try {
        recordReviewAnswer(questionId, isCorrect);
    } catch (const std::exception& failure) {
        // The question stays due, so its next review answer moves it.
        qWarning().noquote() << "Storing a review answer in the schedule failed:" << failure.what();
    }
}

void ReviewScheduleService::_onEnteredWrongBook(const QStringList& questionIds) {
    try {
        enter(questionIds);
    } catch (const std::exception& failure) {
        qWarning().noquote() << "Scheduling questions for review failed:" << failure.what();
    }
}

} // namespace veyra
