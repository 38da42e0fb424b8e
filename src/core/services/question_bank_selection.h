#pragma once

#include "models/question_list.h"
#include "models/question_models.h"
#include "services/question_bank.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace veyra {

// Statistics of one selected scope.
struct ScopeItemStats {
    QString title;
    int singleCount = 0;
    int multipleCount = 0;
    int indefiniteCount = 0;
    int judgeCount = 0;
};

// Statistics of the selected scopes.
struct QuestionBankStats {
    QList<ScopeItemStats> scopes;
    int totalCount = 0;
    int legalCount = 0;
    int professionalCount = 0;
};

// Places of each type on a mock paper, in filling order.
inline constexpr std::array<std::pair<QuestionType, int>, 4> mockExamQuota = {{
    {QuestionType::single, 40},
    {QuestionType::multiple, 20},
    {QuestionType::indefinite, 20},
    {QuestionType::judge, 20},
}};

// Positions of questions in a list, grouped by type and indexed by the type's declaration order.
using QuestionTypeBuckets = std::array<std::vector<int>, 4>;

// Grouped by type in declaration order, each group by load number, renumbered from 1.
QList<Question> _sortSequential(const QList<Question>& questions);

// A freshly drawn mock paper from a sequential list (see drawMockExamPaper).
QList<Question> _buildMockExamPaper(const QList<Question>& pool);

// Fills the quota type by type from shuffled buckets of positions in `source` (single-choice
// questions stand in for missing ones, a question id is used once), shuffles the paper and
// numbers it from 1.
QuestionList drawMockExamPaper(const QList<Question>& source, QuestionTypeBuckets buckets,
                               std::mt19937_64& random);

// A generator seeded afresh from the system's entropy source, one per paper.
std::mt19937_64 freshMockExamRandom();

// The size of a paper drawn from a pool of distinct questions with these numbers per type: the
// other types up to their quotas, and single-choice questions in their own places plus the places
// the other types leave empty.
int mockExamPaperSize(int single, int multiple, int indefinite, int judge);

// The operations below consider only the bank questions whose scope is among
// `allowedScopeIds` (the selection, or the selected leaves of a subfield). Lists refer to the
// bank's questions instead of copying them.

QuestionList sequentialQuestions(const QuestionBank& bank, TrainingSubject subject,
                                 const QStringList& allowedScopeIds);
int sequentialCount(const QuestionBank& bank, TrainingSubject subject,
                    const QStringList& allowedScopeIds);

QuestionList mockExamPaper(const QuestionBank& bank, TrainingSubject subject,
                           const QStringList& allowedScopeIds);
// The size of the paper mockExamPaper would draw; computed from the pool's type counts when its
// ids are distinct, otherwise by drawing a paper.
int mockExamCount(const QuestionBank& bank, TrainingSubject subject,
                  const QStringList& allowedScopeIds);

// Wrong questions by load number, keeping their load numbers.
QuestionList wrongQuestionList(const QuestionBank& bank, const QStringList& wrongIds,
                               TrainingSubject subject, const QStringList& allowedScopeIds);
int wrongQuestionCount(const QuestionBank& bank, const QStringList& wrongIds,
                       TrainingSubject subject, const QStringList& allowedScopeIds);

// The questions with the given ids in the order of the ids (a flag list's), keeping their load
// numbers; ids the bank does not hold, or holds in another subject or scope, are left out.
QuestionList questionsInIdOrder(const QuestionBank& bank, const QStringList& ids,
                                TrainingSubject subject, const QStringList& allowedScopeIds);

// One entry per id of `selection`, in its order; `findTitle` names a scope id.
QuestionBankStats
selectedScopeStats(const QuestionBank& bank, const QStringList& selection,
                   const std::function<std::optional<QString>(const QString&)>& findTitle);

} // namespace veyra
