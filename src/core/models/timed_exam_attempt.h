#pragma once

#include "models/exam_clock_reading.h"
#include "models/question_models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace veyra {

enum class TimedExamState { inProgress, handedIn, abandoned };

// "in_progress", "handed_in", "abandoned": the names in the stored form.
QString timedExamStateName(TimedExamState state);
std::optional<TimedExamState> timedExamStateFromName(const QString& name);

// What a paper is, fixed when it is drawn.
struct TimedExamPaper {
    // The questions in the order the candidate sees them; each id occurs once.
    QStringList questionIds;
    TrainingSubject subject = TrainingSubject::legal;
    // The subfield of a professional paper drawn from one subfield; empty for the whole subject.
    // The title is kept with the id because the catalog may rename or drop the subfield later.
    QString subfieldId;
    QString subfieldTitle;
    int durationMinutes = 120;
    int passPercent = 60;

    bool operator==(const TimedExamPaper&) const = default;
};

// One sitting of a timed paper: the answers and flags per question, the time used and whether
// the paper is still being answered. A plain value; the caller reads the clocks and passes the
// readings in, so that a test drives time with fake readings and never sleeps.
//
// Time is kept as the time elapsed up to a checkpoint plus the wall-clock time of that
// checkpoint. Within a run the time since the checkpoint comes from the monotonic clock; a
// reading of an attempt stored by an earlier run has no monotonic anchor, so the wall-clock
// difference stands in for it (never negative: a clock set back gives no time back). Every
// change sets a checkpoint, so what is stored with it is as current as the change.
class TimedExamAttempt {
public:
    // A new attempt at `paper`, in progress from `now`, with nothing answered or flagged.
    TimedExamAttempt(QString id, TimedExamPaper paper, ExamClockReading now);

    const QString& id() const { return _id; }
    const TimedExamPaper& paper() const { return _paper; }
    int questionCount() const { return static_cast<int>(_paper.questionIds.size()); }
    TimedExamState state() const { return _state; }
    bool isInProgress() const { return _state == TimedExamState::inProgress; }
    std::chrono::system_clock::time_point startedAt() const { return _startedAt; }
    // When the paper was handed in or abandoned; nothing while in progress.
    std::optional<std::chrono::system_clock::time_point> endedAt() const { return _endedAt; }

    // The keys chosen for the question at `index`, in the order they were chosen; empty when it
    // is unanswered or `index` lies outside the paper.
    QStringList answerAt(int index) const;
    bool isAnswered(int index) const { return !answerAt(index).isEmpty(); }
    bool isFlagged(int index) const { return _flagged.value(index, false); }
    int answeredCount() const;
    int flaggedCount() const;

    // The selection after a tap on `key`: single and judge questions take one key, so a tap
    // replaces the selection; multiple and indefinite questions toggle the key.
    static QStringList keysAfterTap(QuestionType type, const QStringList& keys, const QString& key);

    // Changes while in progress; each returns whether anything changed, and a change sets a
    // checkpoint at `now`. An index outside the paper changes nothing. Repeated keys are kept
    // once; an empty list makes the question unanswered.
    bool setAnswer(int index, const QStringList& keys, ExamClockReading now);
    bool setFlagged(int index, bool flagged, ExamClockReading now);

    std::chrono::milliseconds duration() const;
    // Time used so far; frozen once the paper is handed in or abandoned, and then never more
    // than the duration.
    std::chrono::milliseconds elapsed(ExamClockReading now) const;
    std::chrono::milliseconds remaining(ExamClockReading now) const;
    bool isTimeUp(ExamClockReading now) const { return remaining(now).count() == 0; }

    // Folds the time since the last checkpoint into the elapsed time (as every change does), so
    // that what is stored next is current. The first checkpoint of a run that found this
    // attempt stored adds the time that passed while the application was closed; from there on
    // the monotonic clock measures.
    void checkpoint(ExamClockReading now);
    // Ends the attempt; nothing when it has already ended.
    bool handIn(ExamClockReading now);
    bool abandon(ExamClockReading now);

    // The stored form, compact JSON with the members in this order:
    // {"id":"…","subject":"legal","subfield_id":"…","subfield_title":"…","duration_minutes":120,
    //  "pass_percent":60,"question_ids":["…",…],"state":"in_progress","started_at":ms,
    //  "ended_at":ms,"elapsed_ms":ms,"checkpoint_at":ms,"answers":[["A"],[],…],"flagged":[3,…]}
    // Times are milliseconds since the Unix epoch (UTC); "ended_at" only once the attempt ended;
    // "answers" has one list of keys per question, "flagged" the flagged positions ascending.
    nlohmann::ordered_json toJson() const;
    QString toJsonText() const;
    // The attempt a stored form describes, or nothing when it is not exactly such a form (a
    // member missing or of another type, an unknown subject or state, a repeated question id,
    // an answer list of another length, a flag outside the paper, a time or elapsed time before
    // 1970 or after 2100, a duration or pass line out of range). Members not named above are
    // ignored. (The stored text is parsed by TimedExamStore, with the parser that withstands any
    // depth.)
    static std::optional<TimedExamAttempt> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const TimedExamAttempt& other) const;

private:
    TimedExamAttempt() = default;

    bool _isInPaper(int index) const { return index >= 0 && index < questionCount(); }
    // The time since the last checkpoint by the monotonic clock, or by the wall clock when this
    // run has no anchor yet.
    std::chrono::milliseconds _sinceCheckpoint(ExamClockReading now) const;
    void _end(TimedExamState state, ExamClockReading now);

    QString _id;
    TimedExamPaper _paper;
    TimedExamState _state = TimedExamState::inProgress;
    std::chrono::system_clock::time_point _startedAt;
    std::optional<std::chrono::system_clock::time_point> _endedAt;
    std::chrono::milliseconds _elapsedAtCheckpoint{0};
    std::chrono::system_clock::time_point _checkpointWall;
    // The monotonic reading of the last checkpoint in this run; never stored.
    std::optional<std::chrono::milliseconds> _checkpointMonotonic;
    QList<QStringList> _answers;
    QList<bool> _flagged;
};

} // namespace veyra
