#pragma once

#include "data/exam_scope_tree.h"
#include "models/question_models.h"
#include "models/timed_exam_attempt.h"

#include <QList>
#include <QString>

namespace veyra {

// Correct answers among a group of questions of a handed-in paper.
struct TimedExamTally {
    int correct = 0;
    int total = 0;

    // The share of correct answers with exactly one decimal, as every percentage is shown.
    QString percentText() const;
    bool operator==(const TimedExamTally&) const = default;
};

struct TimedExamTypeRow {
    QuestionType type;
    TimedExamTally tally;
    bool operator==(const TimedExamTypeRow&) const = default;
};

struct TimedExamSubfieldRow {
    // The subfield's name; "其他" for questions of no listed subfield.
    QString title;
    TimedExamTally tally;
    bool operator==(const TimedExamSubfieldRow&) const = default;
};

// The marking of a paper: one point a question, judged as practice judges it, so a multiple or
// indefinite answer counts only when it is exactly right and an unanswered question is wrong.
struct TimedExamScore {
    TimedExamTally overall;
    // Whether each question of the paper, in paper order, was answered correctly.
    QList<bool> correctAt;
    // Reached the pass line: the exact share, unrounded, is at least the line. An empty paper
    // passes nothing.
    bool passed = false;
    // One row per question type on the paper, in the types' declaration order.
    QList<TimedExamTypeRow> byType;
    // For a professional paper, one row per listed subfield that has questions on it, in the
    // order given, then "其他" when some question belongs to none; empty for a legal paper.
    QList<TimedExamSubfieldRow> bySubfield;
};

// Marks `attempt` against `questions`, the paper's questions in paper order (so their ids are the
// paper's ids; std::invalid_argument otherwise). `subfields` are the subfield nodes the
// per-subfield table is drawn up by; a question belongs to the subfield that holds its scope.
TimedExamScore scoreTimedExam(const TimedExamAttempt& attempt, const QList<Question>& questions,
                              const QList<ExamScopeNode>& subfields);

} // namespace veyra
