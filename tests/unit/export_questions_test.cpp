/*
 * Runs exportQuestionsOf over a picked list and a note service, and compares the returned rows
 * with the expected text. The first test uses three questions whose own numbers, answer order and
 * bank order all differ from the expected output, so each rule shows on its own. The second covers
 * the empty list.
 */
#include "services/export_questions.h"
#include "services/question_note_service.h"
#include "support/test_app_context.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

// Builds the stem and explanation from the id, so a row's text tells which question it came from:
// q3 gives the stem 题干 q3.
Question question(const QString& id, TrainingSubject subject, QuestionType type, int number,
                  QStringList options, QStringList correct) {
    return Question(id, subject, type, QStringLiteral("16"), number, QStringLiteral("题干 ") + id,
                    std::move(options), std::move(correct), QStringLiteral("解析 ") + id, 1, 0, 0,
                    0, 0);
}

} // namespace

TEST(ExportQuestions, NumbersFromOneAndCarriesLabelsLettersAndNotes) {
    test::TestAppContext context;
    QuestionNoteService& notes = QuestionNoteService::instance();
    notes.init();
    notes.setNote(QStringLiteral("q2"), QStringLiteral("判断题看清“不”字"));

    const QList<Question> bank = {
        question(QStringLiteral("q1"), TrainingSubject::legal, QuestionType::multiple, 40,
                 {QStringLiteral("A. 甲"), QStringLiteral("B. 乙"), QStringLiteral("C. 丙")},
                 {QStringLiteral("C. 丙"), QStringLiteral("A. 甲")}),
        question(QStringLiteral("q2"), TrainingSubject::professional, QuestionType::judge, 7,
                 {QStringLiteral("√"), QStringLiteral("×")}, {QStringLiteral("×")}),
        question(QStringLiteral("q3"), TrainingSubject::legal, QuestionType::single, 3,
                 {QStringLiteral("A. 甲"), QStringLiteral("B. 乙")}, {QStringLiteral("B. 乙")}),
    };
    // Picked out of order: the export follows the list, not the bank or the questions' numbers.
    const QuestionList picked(bank, {2, 0, 1}, QuestionList::Numbering::asPicked);
    // Bank positions 2, 0, 1 are q3, q1, q2; their own numbers 3, 40 and 7 give way to 1, 2 and 3.
    const QList<ExportQuestion> exported = exportQuestionsOf(picked, notes);
    // Stops the test on a wrong size, because the lines below index into the list.
    ASSERT_EQ(exported.size(), 3);

    EXPECT_EQ(exported[0].number, 1);
    EXPECT_EQ(exported[0].stem, QStringLiteral("题干 q3"));
    EXPECT_EQ(exported[0].typeLabel, QStringLiteral("单选"));
    EXPECT_EQ(exported[0].answerLetters, QStringLiteral("B"));
    EXPECT_TRUE(exported[0].note.isEmpty());

    EXPECT_EQ(exported[1].number, 2);
    EXPECT_EQ(exported[1].subjectLabel, QStringLiteral("法律法规"));
    EXPECT_EQ(exported[1].typeLabel, QStringLiteral("多选"));
    EXPECT_EQ(exported[1].options, (QStringList{QStringLiteral("A. 甲"), QStringLiteral("B. 乙"),
                                                QStringLiteral("C. 丙")}));
    // The question holds its correct options as C, then A; the letters still come out as AC.
    EXPECT_EQ(exported[1].answerLetters, QStringLiteral("AC"));
    EXPECT_EQ(exported[1].explanation, QStringLiteral("解析 q1"));

    EXPECT_EQ(exported[2].number, 3);
    EXPECT_EQ(exported[2].subjectLabel, QStringLiteral("专业能力"));
    EXPECT_EQ(exported[2].typeLabel, QStringLiteral("判断"));
    // A judge option has no letter, so its mark stands in the answer, as ✕ and not the × the
    // option holds.
    EXPECT_EQ(exported[2].answerLetters, QStringLiteral("✕"));
    EXPECT_EQ(exported[2].note, QStringLiteral("判断题看清“不”字"));
}

TEST(ExportQuestions, EmptyListGivesNothing) {
    test::TestAppContext context;
    QuestionNoteService::instance().init();
    EXPECT_TRUE(exportQuestionsOf(QuestionList(), QuestionNoteService::instance()).isEmpty());
}
