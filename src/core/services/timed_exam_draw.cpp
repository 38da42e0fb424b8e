/*
 * Draws the questions of a timed exam through mockExamPaper and describes the paper from the setup
 * and the drawn questions. Separately, it counts a list of questions by type for display.
 */
#include "services/timed_exam_draw.h"

#include "services/question_bank_selection.h"

#include <array>

namespace veyra {

DrawnTimedExam drawTimedExam(const QuestionBank& bank, const QStringList& selectedScopeIds,
                             const TimedExamSetup& setup) {
    const QStringList allowed =
        setup.subfield ? selectedLeafIdsUnderSubfield(*setup.subfield, selectedScopeIds)
                       : selectedScopeIds;
    DrawnTimedExam drawn{.paper = {}, .questions = mockExamPaper(bank, setup.subject, allowed)};
    drawn.paper.subject = setup.subject;
    if (setup.subfield) {
        drawn.paper.subfieldId = setup.subfield->id();
        drawn.paper.subfieldTitle = setup.subfield->name();
    }
    drawn.paper.durationMinutes = setup.durationMinutes;
    drawn.paper.passPercent = setup.passPercent;
    drawn.paper.questionIds.reserve(drawn.questions.size());
    // Same order as drawn.questions: a stored review is refused when its questions and the paper's
    // ids differ at any position.
    for (const Question& question : drawn.questions) {
        drawn.paper.questionIds.append(question.id());
    }
    return drawn;
}

QList<TimedExamTypeCount> paperComposition(const QuestionList& questions) {
    // Indexed by the numeric value of QuestionType, which must therefore stay within 0 to 3; a
    // fifth type needs a larger array.
    std::array<int, 4> counts{};
    for (const Question& question : questions) {
        ++counts[static_cast<size_t>(question.type())];
    }
    QList<TimedExamTypeCount> composition;
    // The table gives the order of the entries, and a type missing from it would not be reported.
    for (const auto& [type, quota] : mockExamQuota) {
        if (const int count = counts[static_cast<size_t>(type)]; count > 0) {
            composition.append({type, count});
        }
    }
    return composition;
}

} // namespace veyra
