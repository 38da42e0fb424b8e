#pragma once

#include "models/practice_records.h"
#include "models/question_list.h"
#include "models/question_models.h"
#include "models/review_schedule_entry.h"
#include "utils/safe_change_notifier_mixin.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace veyra {

class AppContext;
class PreferencesStore;

// The spaced review of mistakes ("今日复习"): every question that enters the wrong-question book
// is due again after 1, 3, 7, 14 and 30 days. A right answer in the review moves it one step on,
// a wrong one back to the first step (due tomorrow); a right answer at the last step masters it
// and it leaves the review. Only answers in PracticeMode::review move it; the wrong-question
// book keeps its own rules. Days are the candidate's local calendar days on the context's clock.
//
// Listens to PracticeProgressService from its construction. Every change is durable when it
// returns (std::runtime_error when it cannot be written, the schedule then stays as it was) and
// is reported after the next frame; the listeners' failures are logged, and what a failed write
// missed of a question entering the book the next init() makes up for.
//
// Stored per question as ReviewScheduleEntry's JSON under "review_schedule_" + the id.
class ReviewScheduleService : public SafeChangeNotifierMixin {
    Q_OBJECT

public:
    explicit ReviewScheduleService(AppContext& context);

    static ReviewScheduleService& instance();
    // "review_schedule_": a question's entry is kept under this and its id.
    static QString entryKeyPrefix();

    // Reads the stored entries (one that cannot be read is skipped and logged), then schedules
    // every question of the wrong-question book that has no entry as due today: those from
    // before the review existed, and any whose entry a crash kept from being written. Call it
    // after PracticeProgressService::init(). No notification; a failed write of those entries
    // is logged and they are due today in memory all the same.
    void init();

    // The candidate's local calendar day now.
    QDate today() const;
    std::optional<ReviewScheduleEntry> entry(const QString& questionId) const;
    // The ids due today or earlier, of every subject: the most overdue first, equally due ones
    // in the wrong-question book's order, then any outside the book by id.
    QStringList dueIds() const;
    // Today's review of the subject: the due questions the bank holds in the selected scopes,
    // in dueIds' order.
    QuestionList dueQuestions(TrainingSubject subject) const;

    struct NextDue {
        QDate day;
        int count = 0;
        bool operator==(const NextDue&) const = default;
    };
    // The first day after today on which questions of the subject (in the bank's selected
    // scopes) are due, and how many; nothing when none is scheduled.
    std::optional<NextDue> nextDue(TrainingSubject subject) const;

    // The questions enter the review at its first step, due tomorrow; one already scheduled or
    // mastered starts over the same way. One durable write.
    void enter(const QStringList& questionIds);
    // A review answer: moves a question that is due today or earlier by the answer. A question
    // answered again the same day (its answer changed) is no longer due and stays where its
    // first answer put it, so changing an answer cannot skip intervals.
    void recordReviewAnswer(const QString& questionId, bool isCorrect);

private:
    PreferencesStore& _store();
    // Writes the entries and keeps them in memory, as one durable write; unchanged ones are
    // left out. False when none changed (nothing written). No notification.
    bool _apply(const QHash<QString, ReviewScheduleEntry>& changes);
    void _onAnswerRecorded(PracticeMode mode, const QString& questionId, bool isCorrect);
    void _onEnteredWrongBook(const QStringList& questionIds);

    AppContext& _context;
    QHash<QString, ReviewScheduleEntry> _entries;
};

} // namespace veyra
