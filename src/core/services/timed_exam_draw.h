#pragma once

#include "data/exam_scope_tree.h"
#include "models/question_list.h"
#include "models/question_models.h"
#include "models/timed_exam_attempt.h"
#include "services/question_bank.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace veyra {

// What the candidate chose before starting a timed exam.
struct TimedExamSetup {
    TrainingSubject subject = TrainingSubject::legal;
    // One subfield of the professional subject; nothing for the whole subject.
    std::optional<ExamScopeNode> subfield;
    int durationMinutes = 120;
    int passPercent = 60;
};

// A freshly drawn paper and its questions in paper order, numbered from 1.
struct DrawnTimedExam {
    TimedExamPaper paper;
    QuestionList questions;
};

// How many questions of one type a paper holds.
struct TimedExamTypeCount {
    QuestionType type;
    int count = 0;
    bool operator==(const TimedExamTypeCount&) const = default;
};

// Draws a paper by the mock paper's rules (the quota per type, no question twice, shuffled)
// from the bank's questions of the subject in the selected scopes, or in the selected leaves of
// the setup's subfield. An empty paper means there is nothing to draw from.
DrawnTimedExam drawTimedExam(const QuestionBank& bank, const QStringList& selectedScopeIds,
                             const TimedExamSetup& setup);

// The paper's composition, shown before it starts: one entry per type it holds, in the types'
// declaration order. Every draw from the same pool has the same composition.
QList<TimedExamTypeCount> paperComposition(const QuestionList& questions);

} // namespace veyra
