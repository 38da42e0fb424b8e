/*
 * Checks a list that presents chosen positions of a source list, either renumbered from one or
 * with the questions' own numbers. Entries are read by index or copied out with toList, and the
 * order of the positions given is the order of the result.
 */
#include "models/question_list.h"
#include "support/question_ids.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

// The id is derived from the number, so a renumbered entry can still be traced to its source.
Question question(int number) {
    const QString id = QStringLiteral("16_") + QString::number(number);
    return Question(id, TrainingSubject::professional, QuestionType::single, QStringLiteral("16"),
                    number, QStringLiteral("题 ") + id, {QStringLiteral("A. 是")},
                    {QStringLiteral("A. 是")}, QStringLiteral("暂无解析"), 1, 0, 0, 0, 0);
}

// Numbers 10 to 40 differ from the positions 0 to 3, so mixing up the two shows in the results.
const QList<Question> source = {question(10), question(20), question(30), question(40)};

} // namespace

TEST(QuestionList, PicksPositionsInTheirOrderWithTheChosenNumbering) {
    const QuestionList renumbered(source, {3, 0, 2}, QuestionList::Numbering::fromOne);
    EXPECT_EQ(renumbered.size(), 3);
    EXPECT_EQ(idsAndNumbers(renumbered), (IdNumbers{{"16_40", 1}, {"16_10", 2}, {"16_30", 3}}));
    // An entry read from a renumbered list is the picked question in every other field.
    EXPECT_EQ(renumbered.at(1), source.at(0).withNumber(2));
    EXPECT_EQ(renumbered[2], source.at(2).withNumber(3));

    const QuestionList picked(source, {2, 1}, QuestionList::Numbering::asPicked);
    // Position 2 holds question 30, which keeps its number although it now comes first.
    EXPECT_EQ(idsAndNumbers(picked), (IdNumbers{{"16_30", 30}, {"16_20", 20}}));
    EXPECT_EQ(picked.toList(), (QList<Question>{source.at(2), source.at(1)}));
}

TEST(QuestionList, WholeListsAndEmptyLists) {
    const QuestionList whole(source);
    EXPECT_EQ(whole.size(), 4);
    EXPECT_EQ(whole.toList(), source);

    const QuestionList empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.begin(), empty.end());
    // An empty choice of positions gives an empty list, not the whole source.
    const QuestionList none(source, {}, QuestionList::Numbering::fromOne);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.toList().isEmpty());
}
