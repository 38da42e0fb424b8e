/*
 * Marks one fixed handed-in paper and checks the result for each question, the total, the pass
 * decision and the tables by type and subfield. The paper's questions, answers and ids belong
 * together by index, and scoring relies on that, so it refuses a question list in any other order
 * or length. Subfields are passed in separately and only sort the questions into rows; they do not
 * change the total.
 */
#include "services/timed_exam_scoring.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace veyra;
using namespace std::chrono_literals;

namespace {

const QStringList letterOptions = {QStringLiteral("A. 甲"), QStringLiteral("B. 乙"),
                                   QStringLiteral("C. 丙"), QStringLiteral("D. 丁")};

// The options default to four letters; a judge question passes its own two.
Question question(const QString& id, QuestionType type, const QString& scope, QStringList correct,
                  QStringList options = letterOptions) {
    return Question(id, TrainingSubject::professional, type, scope, 1, QStringLiteral("题"),
                    std::move(options), std::move(correct), QString(), 1, 0, 0, 0, 0);
}

// Six questions over two subfields and one scope outside both; three are answered correctly.
struct FixedPaper {
    // Correct answers are whole option texts such as "A. 甲", while the answers below are bare keys
    // such as "A"; marking has to match the two.
    QList<Question> questions = {
        question(QStringLiteral("q1"), QuestionType::single, QStringLiteral("16"),
                 {QStringLiteral("A. 甲")}),
        question(QStringLiteral("q2"), QuestionType::single, QStringLiteral("17"),
                 {QStringLiteral("B. 乙")}),
        question(QStringLiteral("q3"), QuestionType::multiple, QStringLiteral("16"),
                 {QStringLiteral("A. 甲"), QStringLiteral("C. 丙")}),
        question(QStringLiteral("q4"), QuestionType::multiple, QStringLiteral("18"),
                 {QStringLiteral("A. 甲"), QStringLiteral("C. 丙")}),
        question(QStringLiteral("q5"), QuestionType::indefinite, QStringLiteral("99"),
                 {QStringLiteral("B. 乙")}),
        question(QStringLiteral("q6"), QuestionType::judge, QStringLiteral("16"),
                 {QStringLiteral("B. ×")}, {QStringLiteral("A. √"), QStringLiteral("B. ×")}),
    };
    // By index, one for each question. The third gives both keys in reverse order and is right;
    // the empty fifth is unanswered and counts as wrong.
    const QList<QStringList> answers = {
        {QStringLiteral("A")},
        {QStringLiteral("A")},
        {QStringLiteral("C"), QStringLiteral("A")},
        {QStringLiteral("A")}, // one correct key missing: wrong as a whole
        {},
        {QStringLiteral("B")},
    };
    // Scopes 16, 17 and 18 are covered here; 99, the scope of q5, is deliberately in neither
    // subfield.
    const QList<ExamScopeNode> subfields = {
        ExamScopeNode(QStringLiteral("5"), QStringLiteral("法医病理"),
                      {ExamScopeNode(QStringLiteral("16"), QStringLiteral("死因鉴定"))}),
        ExamScopeNode(QStringLiteral("6"), QStringLiteral("法医临床"),
                      {ExamScopeNode(QStringLiteral("17"), QStringLiteral("损伤程度")),
                       ExamScopeNode(QStringLiteral("18"), QStringLiteral("伤残等级"))}),
    };

    // Builds the attempt anew for each call, so a test can vary the subject or the pass line over
    // the same answers.
    TimedExamAttempt attempt(TrainingSubject subject, int passPercent) const {
        TimedExamPaper paper;
        for (const Question& q : questions) {
            paper.questionIds.append(q.id());
        }
        paper.subject = subject;
        paper.passPercent = passPercent;
        const ExamClockReading start{};
        TimedExamAttempt sitting(QStringLiteral("a"), paper, start);
        for (qsizetype index = 0; index < answers.size(); ++index) {
            sitting.setAnswer(static_cast<int>(index), answers.at(index), start);
        }
        // Must follow the answers, because an ended attempt takes no more of them.
        sitting.handIn(ExamClockReading{.monotonic = 30min, .wall = {}});
        return sitting;
    }
};

} // namespace

TEST(TimedExamScoring, MarksEachQuestionAsPracticeDoesAndTablesItByTypeAndSubfield) {
    const FixedPaper fixed;
    const TimedExamScore score = scoreTimedExam(fixed.attempt(TrainingSubject::professional, 60),
                                                fixed.questions, fixed.subfields);

    EXPECT_EQ(score.correctAt, (QList<bool>{true, false, true, false, false, true}));
    EXPECT_EQ(score.overall, (TimedExamTally{.correct = 3, .total = 6}));
    EXPECT_EQ(score.overall.percentText(), QStringLiteral("50.0"));
    EXPECT_FALSE(score.passed);
    // Rows follow the order of the types. Each pair is correct, then total: of the single-choice
    // questions q1 is right and q2 wrong, so 1 of 2.
    EXPECT_EQ(score.byType, (QList<TimedExamTypeRow>{
                                {QuestionType::single, {1, 2}},
                                {QuestionType::multiple, {1, 2}},
                                {QuestionType::indefinite, {0, 1}},
                                {QuestionType::judge, {1, 1}},
                            }));
    // Scope 16 holds q1, q3 and q6, all right. Scopes 17 and 18 hold q2 and q4, both wrong. q5
    // goes to the row for others, which comes last, so the totals 3, 2 and 1 add up to the whole
    // paper.
    EXPECT_EQ(score.bySubfield, (QList<TimedExamSubfieldRow>{
                                    {QStringLiteral("法医病理"), {3, 3}},
                                    {QStringLiteral("法医临床"), {0, 2}},
                                    {QStringLiteral("其他"), {0, 1}},
                                }));
}

TEST(TimedExamScoring, PassesWhenTheExactShareReachesTheLine) {
    const FixedPaper fixed;
    struct Case {
        int line;
        bool passed;
    };
    // The paper scores 3 of 6, exactly 50 percent: a line of 50 is reached and 51 is not.
    for (const Case c :
         {Case{0, true}, Case{49, true}, Case{50, true}, Case{51, false}, Case{100, false}}) {
        const TimedExamScore score = scoreTimedExam(
            fixed.attempt(TrainingSubject::professional, c.line), fixed.questions, {});
        EXPECT_EQ(score.passed, c.passed) << "line " << c.line;
    }
}

TEST(TimedExamScoring, PercentagesUseTheScreensOneDecimalRounding) {
    struct Case {
        TimedExamTally tally;
        const char* text;
    };
    // 1 of 16 is exactly 6.25 percent and must round up to 6.3; rounding halves to even would give
    // 6.2. An empty tally gives 0.0 and must not divide by zero.
    const Case cases[] = {
        {{1, 16}, "6.3"}, {{2, 3}, "66.7"}, {{1, 3}, "33.3"}, {{6, 6}, "100.0"}, {{0, 0}, "0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.tally.percentText().toStdString(), c.text)
            << c.tally.correct << "/" << c.tally.total;
    }
}

TEST(TimedExamScoring, ALegalPaperHasNoSubfieldTableAndQuestionsOfNoSubfieldAreOthers) {
    const FixedPaper fixed;
    // The subfields are passed in all the same; the subject of the paper is what leaves the table
    // empty.
    EXPECT_TRUE(
        scoreTimedExam(fixed.attempt(TrainingSubject::legal, 60), fixed.questions, fixed.subfields)
            .bySubfield.isEmpty());
    const TimedExamScore unlisted =
        scoreTimedExam(fixed.attempt(TrainingSubject::professional, 60), fixed.questions, {});
    // Without subfields all six questions fall into the one row for others, which then equals the
    // total.
    EXPECT_EQ(unlisted.bySubfield, (QList<TimedExamSubfieldRow>{{QStringLiteral("其他"), {3, 6}}}));
}

TEST(TimedExamScoring, QuestionsThatAreNotThePaperInOrderAreRefused) {
    const FixedPaper fixed;
    const TimedExamAttempt attempt = fixed.attempt(TrainingSubject::professional, 60);
    QList<Question> swapped = fixed.questions;
    // Same questions and same length, only the order differs. Answers are matched by index, so
    // q1's answer would be marked against q2.
    swapped.swapItemsAt(0, 1);
    EXPECT_THROW(scoreTimedExam(attempt, swapped, {}), std::invalid_argument);
    // The second wrong form: five questions for a paper of six.
    EXPECT_THROW(scoreTimedExam(attempt, fixed.questions.mid(1), {}), std::invalid_argument);
}
