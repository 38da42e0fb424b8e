/*
 * Checks how a question's correct option lines become answer keys and how a selection of keys is
 * judged against them. The first test goes from question to keys; the second gives keys directly,
 * so a fault in one step does not hide in the other.
 */
#include "services/answer_judging.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

// Only type, options and correct lines matter to these tests; the other fields are fixed fillers.
Question question(QuestionType type, QStringList options, QStringList correctOptions) {
    return Question(QStringLiteral("q"), TrainingSubject::legal, type, QStringLiteral("16"), 1,
                    QStringLiteral("题"), std::move(options), std::move(correctOptions), QString(),
                    1, 0, 0, 0, 0);
}

const QStringList fourOptions = {QStringLiteral("A. 甲"), QStringLiteral("B. 乙"),
                                 QStringLiteral("C. 丙"), QStringLiteral("D. 丁")};

} // namespace

TEST(AnswerJudging, CorrectKeysFollowOptionOrderOnceEach) {
    // A correct line that occurs twice (as the answer reader may give it) yields its key once.
    const Question q =
        question(QuestionType::multiple, fourOptions,
                 {QStringLiteral("A. 甲"), QStringLiteral("C. 丙"), QStringLiteral("C. 丙")});
    EXPECT_EQ(correctOptionKeys(q), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));

    // The option line holds the multiplication sign × (U+00D7), but the expected key is ✕
    // (U+2715): the key is a normalized symbol, not a copy of the line.
    const Question judge = question(QuestionType::judge, {QStringLiteral("√"), QStringLiteral("×")},
                                    {QStringLiteral("×")});
    EXPECT_EQ(correctOptionKeys(judge), QStringList{QStringLiteral("✕")});
}

TEST(AnswerJudging, OnlyTheExactSetOfCorrectKeysIsCorrect) {
    const QStringList ac = {QStringLiteral("A"), QStringLiteral("C")};
    struct Case {
        QStringList selected;
        bool correct;
    };
    // Against A and C: both orders pass, while a part of the set, a superset, a wrong set of equal
    // size and an empty selection fail.
    const Case cases[] = {
        {{QStringLiteral("A"), QStringLiteral("C")}, true},
        {{QStringLiteral("C"), QStringLiteral("A")}, true},
        {{QStringLiteral("A")}, false},
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, false},
        {{QStringLiteral("A"), QStringLiteral("D")}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isAnswerCorrect(c.selected, ac), c.correct)
            << c.selected.join(u',').toStdString();
    }
    EXPECT_TRUE(isAnswerCorrect({QStringLiteral("B")}, {QStringLiteral("B")}));
    // Keys are compared with their case, so b does not stand for B.
    EXPECT_FALSE(isAnswerCorrect({QStringLiteral("b")}, {QStringLiteral("B")}));
}
