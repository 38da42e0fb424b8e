/*
 * Draws papers from a small made-up bank and checks which questions get in, how they are numbered
 * and which settings the paper carries. The draw is random, so the tests look at sizes, counts and
 * membership and not at particular ids. The candidates are the bank's questions of the chosen
 * subject in the selected scopes, narrowed to a subfield's leaves if one is given; places that a
 * type cannot fill go to spare single-choice questions, which explains the totals of 55 and 75.
 */
#include "services/timed_exam_draw.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace veyra;

namespace {

// The id joins scope and number, as in "16_1", so a number must not repeat within a scope.
Question question(const QString& scope, int number, QuestionType type,
                  TrainingSubject subject = TrainingSubject::professional) {
    return Question(scope + u'_' + QString::number(number), subject, type, scope, number,
                    QStringLiteral("题"), {QStringLiteral("A. 是"), QStringLiteral("B. 否")},
                    {QStringLiteral("A. 是")}, QString(), 1, 0, 0, 0, 0);
}

// Scope 16: 50 single and 5 judge professional questions and 30 legal ones; scope 17: 20
// professional multiple-choice questions.
QuestionBank sampleBank() {
    QList<Question> questions;
    // Runs on through all four loops: scope 16 gets 1 to 85 and scope 17 gets 86 to 105.
    int number = 0;
    for (int k = 0; k < 50; ++k) {
        questions.append(question(QStringLiteral("16"), ++number, QuestionType::single));
    }
    for (int k = 0; k < 5; ++k) {
        questions.append(question(QStringLiteral("16"), ++number, QuestionType::judge));
    }
    for (int k = 0; k < 30; ++k) {
        questions.append(
            question(QStringLiteral("16"), ++number, QuestionType::single, TrainingSubject::legal));
    }
    for (int k = 0; k < 20; ++k) {
        questions.append(question(QStringLiteral("17"), ++number, QuestionType::multiple));
    }
    return QuestionBank(questions);
}

// Overlaps the bank only in scope 16: the bank has no question for 18, and scope 17 lies outside
// this subfield.
const ExamScopeNode pathology(QStringLiteral("5"), QStringLiteral("法医病理"),
                              {ExamScopeNode(QStringLiteral("16"), QStringLiteral("死因鉴定")),
                               ExamScopeNode(QStringLiteral("18"), QStringLiteral("组织病理"))});

// The paper's ids are the drawn questions' ids in order, each once, numbered from 1.
void expectPaperMatchesQuestions(const DrawnTimedExam& drawn) {
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(drawn.paper.questionIds.size(), drawn.questions.size());
    for (qsizetype index = 0; index < drawn.questions.size(); ++index) {
        EXPECT_EQ(drawn.paper.questionIds.at(index), drawn.questions.at(index).id());
        // The bank's own numbers are replaced by places on the paper.
        EXPECT_EQ(drawn.questions.at(index).number(), index + 1);
    }
    // A set drops repeats, so an equal size proves that no id occurs twice.
    const QSet<QString> distinct(drawn.paper.questionIds.cbegin(), drawn.paper.questionIds.cend());
    EXPECT_EQ(distinct.size(), drawn.paper.questionIds.size());
}

} // namespace

TEST(TimedExamDraw, DrawsTheMockPaperOfTheSubjectInTheSelectedScopes) {
    const TimedExamSetup setup{.subject = TrainingSubject::professional,
                               .subfield = std::nullopt,
                               .durationMinutes = 90,
                               .passPercent = 75};
    const DrawnTimedExam drawn = drawTimedExam(sampleBank(), {QStringLiteral("16")}, setup);

    // All 5 judge questions and all 50 single ones, 10 of them in the multiple-choice places.
    EXPECT_EQ(drawn.questions.size(), 55);
    expectPaperMatchesQuestions(drawn);
    for (const Question& q : drawn.questions) {
        EXPECT_EQ(q.scopeId(), QStringLiteral("16"));
        EXPECT_EQ(q.subject(), TrainingSubject::professional);
    }
    EXPECT_EQ(drawn.paper.subject, TrainingSubject::professional);
    EXPECT_TRUE(drawn.paper.subfieldId.isEmpty());
    EXPECT_TRUE(drawn.paper.subfieldTitle.isEmpty());
    EXPECT_EQ(drawn.paper.durationMinutes, 90);
    EXPECT_EQ(drawn.paper.passPercent, 75);

    // Scope 17 adds its 20 multiple-choice questions. With 50 single and 5 judge ones that makes
    // 75, every professional question of the two scopes.
    const DrawnTimedExam both =
        drawTimedExam(sampleBank(), {QStringLiteral("16"), QStringLiteral("17")}, setup);
    EXPECT_EQ(both.questions.size(), 75);
    expectPaperMatchesQuestions(both);
}

TEST(TimedExamDraw, TheCompositionCountsEachTypeOnThePaperInTypeOrder) {
    const TimedExamSetup setup{.subject = TrainingSubject::professional,
                               .subfield = std::nullopt,
                               .durationMinutes = 120,
                               .passPercent = 60};
    const QuestionBank bank = sampleBank();
    // A single-choice question in a place meant for another type still counts as single. Types
    // with no question get no row, so indefinite is absent.
    const QList<TimedExamTypeCount> expected = {
        {QuestionType::single, 50}, {QuestionType::multiple, 20}, {QuestionType::judge, 5}};
    // Single-choice questions fill their own 40 places and 10 the indefinite ones leave empty.
    for (int draw = 0; draw < 3; ++draw) {
        EXPECT_EQ(
            paperComposition(
                drawTimedExam(bank, {QStringLiteral("16"), QStringLiteral("17")}, setup).questions),
            expected);
    }
    EXPECT_TRUE(paperComposition(QuestionList()).isEmpty());
}

TEST(TimedExamDraw, ASubfieldPaperTakesOnlyTheSelectedLeavesOfTheSubfield) {
    const TimedExamSetup setup{.subject = TrainingSubject::professional,
                               .subfield = pathology,
                               .durationMinutes = 120,
                               .passPercent = 60};
    // Scope 17 is selected but not in the subfield, and 18 is in the subfield but not selected;
    // only 16 is both.
    const DrawnTimedExam drawn =
        drawTimedExam(sampleBank(), {QStringLiteral("16"), QStringLiteral("17")}, setup);

    EXPECT_EQ(drawn.questions.size(), 55);
    expectPaperMatchesQuestions(drawn);
    for (const Question& q : drawn.questions) {
        EXPECT_EQ(q.scopeId(), QStringLiteral("16"));
    }
    EXPECT_EQ(drawn.paper.subfieldId, QStringLiteral("5"));
    EXPECT_EQ(drawn.paper.subfieldTitle, QStringLiteral("法医病理"));

    // The subfield's leaves are not selected: nothing to draw from, though the bank has them.
    const DrawnTimedExam none = drawTimedExam(sampleBank(), {QStringLiteral("17")}, setup);
    // An empty draw is an ordinary result, not an exception.
    EXPECT_TRUE(none.questions.isEmpty());
    EXPECT_TRUE(none.paper.questionIds.isEmpty());
}

TEST(TimedExamDraw, TwoDrawsDifferInOrderButNotInSize) {
    const TimedExamSetup setup{.subject = TrainingSubject::professional,
                               .subfield = std::nullopt,
                               .durationMinutes = 120,
                               .passPercent = 60};
    const QuestionBank bank = sampleBank();
    // Scope 16 offers just the 55 questions that go on the paper, so two draws can differ only in
    // order.
    const DrawnTimedExam first = drawTimedExam(bank, {QStringLiteral("16")}, setup);
    bool differs = false;
    // 55! orders: ten draws all alike would mean the paper is not shuffled.
    for (int draw = 0; draw < 10 && !differs; ++draw) {
        const DrawnTimedExam again = drawTimedExam(bank, {QStringLiteral("16")}, setup);
        EXPECT_EQ(again.questions.size(), first.questions.size());
        differs = again.paper.questionIds != first.paper.questionIds;
    }
    EXPECT_TRUE(differs);
}
