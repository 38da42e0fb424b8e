#pragma once

#include "models/question_models.h"
#include "models/timed_exam_attempt.h"
#include "services/timed_exam_draw.h"
#include "services/timed_exam_files.h"
#include "services/timed_exam_record.h"
#include "services/timed_exam_store.h"
#include "utils/safe_change_notifier_mixin.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace veyra {

class AppContext;

// What the setup page offers and remembers.
struct TimedExamChoices {
    TrainingSubject subject = TrainingSubject::legal;
    // The chosen subfield of the professional subject; empty for the whole subject.
    QString subfieldId;
    int durationMinutes = 120;
    int passPercent = 60;

    static const QList<int>& durations();
    bool operator==(const TimedExamChoices&) const = default;
};

// Timed exams: the attempt being answered, handing it in, and the history of handed-in papers.
//
// The attempt is stored on every change before the call returns (the preferences journal for
// the answers, a file for its questions), so what the screen shows after a call is durable.
// The clock keeps running while the application is closed: init() hands in an attempt whose
// time ran out meanwhile. While an attempt runs, `tick` comes about twice a second and the
// paper is handed in by itself when its time is up (`handedIn` with automatic set).
//
// Storage failures throw std::runtime_error with the Chinese message to show, and leave the
// state in memory as it was.
class TimedExamService : public SafeChangeNotifierMixin {
    Q_OBJECT

public:
    explicit TimedExamService(AppContext& context);

    static TimedExamService& instance();

    // Reads the attempt and the history. An attempt whose hand-in was cut off is filed; one
    // whose time ran out is handed in, and notice() then says so. No notification.
    void init();

    // What the setup page starts with: the choices made last time, else the defaults with the
    // active subject.
    TimedExamChoices rememberedChoices(TrainingSubject activeSubject) const;
    void rememberChoices(const TimedExamChoices& choices);

    bool hasAttempt() const { return _attempt.has_value(); }
    // The attempt in progress; only while hasAttempt().
    const TimedExamAttempt& attempt() const { return *_attempt; }
    // Its questions in paper order, numbered from 1.
    const QList<Question>& attemptQuestions() const { return _paper.questions; }
    std::chrono::milliseconds remaining() const;

    // Draws a paper by `setup` from the bank's questions in the selected scopes and starts it.
    // Returns false (and starts nothing) when there is nothing to draw. Throws when an attempt
    // is already running.
    bool start(const TimedExamSetup& setup);
    // Starts `drawn`, whose per-subfield table will be drawn up by `subfields`.
    bool startPaper(const DrawnTimedExam& drawn, const QList<ExamScopeNode>& subfields);
    // A tap on the option `key` of the question at `index` (see TimedExamAttempt::keysAfterTap).
    void tapOption(int index, const QString& key);
    void setFlagged(int index, bool flagged);
    // Marks and files the attempt, adds its wrong answers to the wrong-question book and ends
    // it. Returns the filed record.
    TimedExamRecord handIn();
    // Ends the attempt without a record.
    void abandon();
    // Hands the paper in when its time is up; returns whether it did.
    bool checkTime();

    // The handed-in papers, the latest first.
    const QList<TimedExamSummary>& history() const { return _history; }
    std::optional<TimedExamRecord> record(const QString& id) const;
    void deleteRecord(const QString& id);

    // A message for the candidate about something that happened without them (a paper handed
    // in at start because its time had run out); given once.
    std::optional<QString> takeNotice();
    // Whether to offer to continue the attempt init() found in progress; true once per run.
    bool takeResumeOffer();

Q_SIGNALS:
    void tick();
    void handedIn(const QString& id, bool automatic);

private:
    ExamClockReading _now() const;
    QString _newAttemptId() const;
    void _saveAttempt(const TimedExamAttempt& attempt);
    void _changeAttempt(const std::function<bool(TimedExamAttempt&, ExamClockReading)>& change);
    TimedExamRecord _handIn(bool automatic);
    TimedExamRecord _file(const TimedExamAttempt& handedIn);
    void _finish();
    void _updateTicking();
    void _onTick();

    AppContext& _context;
    TimedExamStore _store;
    TimedExamFiles _files;
    std::optional<TimedExamAttempt> _attempt;
    TimedExamPaperContent _paper;
    QList<TimedExamSummary> _history;
    std::optional<QString> _notice;
    bool _resumeOffer = false;
    QTimer _ticker;
};

} // namespace veyra
