#pragma once

#include "data/exam_scope_tree.h"
#include "models/question_models.h"
#include "models/timed_exam_attempt.h"
#include "services/timed_exam_scoring.h"

#include <QList>
#include <QString>
#include <chrono>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace veyra {

// What the history lists of a handed-in paper, kept for up to a thousand attempts.
struct TimedExamSummary {
    QString id;
    TrainingSubject subject = TrainingSubject::legal;
    // The subfield of a one-subfield paper; empty for the whole subject.
    QString subfieldTitle;
    std::chrono::system_clock::time_point startedAt;
    std::chrono::system_clock::time_point endedAt;
    std::chrono::milliseconds elapsed{0};
    int durationMinutes = 0;
    int passPercent = 0;
    TimedExamTally overall;
    bool passed = false;

    // The subfield's title, or the subject's label for a whole-subject paper.
    QString scopeTitle() const;
    bool operator==(const TimedExamSummary&) const = default;
};

// Everything the result page and the review need, kept with the attempt itself so that they
// work whatever the bank and the scope selection hold later.
struct TimedExamReview {
    // Handed in, with the candidate's answers and flags.
    TimedExamAttempt attempt;
    // The paper's questions in paper order, numbered from 1.
    QList<Question> questions;
    // The per-subfield table, drawn up at hand-in by the subfields of that moment.
    QList<TimedExamSubfieldRow> bySubfield;

    // The marking of the paper: judged again from the kept questions and answers, with the kept
    // per-subfield table.
    TimedExamScore score() const;
};

// One handed-in paper: its summary, and its review while it is among the latest hundred.
struct TimedExamRecord {
    TimedExamSummary summary;
    std::optional<TimedExamReview> review;
};

// The paper being answered, apart from the answers: the questions themselves and the
// subfields the per-subfield table is drawn up by, so that the attempt can be continued and
// handed in whatever the bank holds after a restart.
struct TimedExamPaperContent {
    QString attemptId;
    QList<Question> questions;
    // Each subfield with the ids of its descendant scopes (its only children here).
    QList<ExamScopeNode> subfields;
};

// The summary of a handed-in `attempt` scored as `score`.
TimedExamSummary summarizeTimedExam(const TimedExamAttempt& attempt, const TimedExamScore& score);

// The stored forms, compact JSON:
//   question  {"id","subject","type","scope_id","number","stem","options":[…],
//              "correct_options":[…],"explanation"}
//   summary   {"id","subject","subfield_title","started_at","ended_at","elapsed_ms",
//              "duration_minutes","pass_percent","correct","total","passed"}
//   review    {"attempt":{…},"questions":[…],"by_subfield":[{"title","correct","total"},…]}
//   paper     {"attempt_id","questions":[…],"subfields":[{"id","title","scope_ids":[…]},…]}
// Times are milliseconds since the Unix epoch. A reader gives nothing for a form that is not
// exactly this; a review must be of the attempt `attemptId` and hold its paper's questions.
nlohmann::ordered_json timedExamQuestionToJson(const Question& question);
std::optional<Question> timedExamQuestionFromJson(const nlohmann::ordered_json& json);
nlohmann::ordered_json timedExamSummaryToJson(const TimedExamSummary& summary);
std::optional<TimedExamSummary> timedExamSummaryFromJson(const nlohmann::ordered_json& json);
nlohmann::ordered_json timedExamReviewToJson(const TimedExamReview& review);
std::optional<TimedExamReview> timedExamReviewFromJson(const nlohmann::ordered_json& json,
                                                       const QString& attemptId);
nlohmann::ordered_json timedExamPaperToJson(const TimedExamPaperContent& paper);
std::optional<TimedExamPaperContent> timedExamPaperFromJson(const nlohmann::ordered_json& json);

} // namespace veyra
