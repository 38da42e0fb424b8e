/*
 * Marks a paper in one pass: each question's answer is judged into correctAt, and the overall
 * tally, the pass decision and both tables are derived from that list without judging again.
 * Everything is addressed by position, so the order of the questions is checked against the
 * attempt before anything is counted. The functions keep no state; the caller passes in the
 * attempt, the questions and the subfields.
 */
#include "services/timed_exam_scoring.h"

#include "services/answer_judging.h"
#include "utils/percent_text.h"

#include <QSet>
#include <array>
#include <stdexcept>

namespace veyra {

namespace {

// Sizes are compared first, so questions.at() stays in range and the loop stops at the first
// differing id. Answers are looked up by position alone; without this check a reordered list would
// be marked against the wrong answers.
void checkPaperOrder(const TimedExamAttempt& attempt, const QList<Question>& questions) {
    const QStringList& ids = attempt.paper().questionIds;
    bool matches = ids.size() == questions.size();
    for (qsizetype index = 0; matches && index < ids.size(); ++index) {
        matches = questions.at(index).id() == ids.at(index);
    }
    if (!matches) {
        throw std::invalid_argument("the questions are not the attempt's paper");
    }
}

void count(TimedExamTally& tally, bool correct) {
    ++tally.total;
    tally.correct += correct ? 1 : 0;
}

// The enum value is the index into tallies, so the types must have the values 0 to 3; a fifth type
// needs a larger array and a place in the list below, or its questions would get no row.
QList<TimedExamTypeRow> typeRows(const QList<Question>& questions, const QList<bool>& correctAt) {
    std::array<TimedExamTally, 4> tallies{};
    for (qsizetype index = 0; index < questions.size(); ++index) {
        count(tallies[static_cast<size_t>(questions.at(index).type())], correctAt.at(index));
    }
    QList<TimedExamTypeRow> rows;
    for (const QuestionType type : {QuestionType::single, QuestionType::multiple,
                                    QuestionType::indefinite, QuestionType::judge}) {
        const TimedExamTally& tally = tallies[static_cast<size_t>(type)];
        if (tally.total > 0) {
            rows.append({type, tally});
        }
    }
    return rows;
}

QList<TimedExamSubfieldRow> subfieldRows(const QList<Question>& questions,
                                         const QList<bool>& correctAt,
                                         const QList<ExamScopeNode>& subfields) {
    QList<TimedExamSubfieldRow> rows;
    // Positions already given to a subfield. The first subfield in the list that holds a
    // question's scope takes it, so overlapping subfields cannot count it twice and the rows add
    // up to the whole paper.
    QSet<qsizetype> placed;
    for (const ExamScopeNode& subfield : subfields) {
        const QStringList scopeIds = subfield.descendantIds();
        TimedExamSubfieldRow row{subfield.name(), {}};
        for (qsizetype index = 0; index < questions.size(); ++index) {
            if (!placed.contains(index) && scopeIds.contains(questions.at(index).scopeId())) {
                placed.insert(index);
                count(row.tally, correctAt.at(index));
            }
        }
        if (row.tally.total > 0) {
            rows.append(row);
        }
    }
    TimedExamSubfieldRow rest{QStringLiteral("其他"), {}};
    for (qsizetype index = 0; index < questions.size(); ++index) {
        if (!placed.contains(index)) {
            count(rest.tally, correctAt.at(index));
        }
    }
    if (rest.tally.total > 0) {
        rows.append(rest);
    }
    return rows;
}

} // namespace

QString TimedExamTally::percentText() const {
    return tenthsText(percentTenths(correct, total));
}

TimedExamScore scoreTimedExam(const TimedExamAttempt& attempt, const QList<Question>& questions,
                              const QList<ExamScopeNode>& subfields) {
    checkPaperOrder(attempt, questions);
    TimedExamScore score;
    score.correctAt.reserve(questions.size());
    for (qsizetype index = 0; index < questions.size(); ++index) {
        const bool correct = isAnswerCorrect(attempt.answerAt(static_cast<int>(index)),
                                             correctOptionKeys(questions.at(index)));
        score.correctAt.append(correct);
        count(score.overall, correct);
    }
    // Cross-multiplied in 64 bits, so there is no rounding and no overflow of int. With a line of
    // 60 and 7 questions, 4 correct gives 400 against 420 and fails, while 5 gives 500 and passes.
    score.passed =
        score.overall.total > 0 && qint64(score.overall.correct) * 100 >=
                                       qint64(attempt.paper().passPercent) * score.overall.total;
    score.byType = typeRows(questions, score.correctAt);
    if (attempt.paper().subject == TrainingSubject::professional) {
        score.bySubfield = subfieldRows(questions, score.correctAt, subfields);
    }
    return score;
}

} // namespace veyra
