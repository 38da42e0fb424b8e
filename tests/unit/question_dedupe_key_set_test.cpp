/*
 * Checks that a set of dedupe keys compares them by value. A key is built from subject, kind, text
 * and sometimes an offset at which its text starts, so "16_17" from offset 3 equals "17". One test
 * pins the equality rules by hand, and the other runs the set beside a QSet and expects both to
 * agree on each insert.
 */
#include "data/question_dedupe_key_set.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace veyra;
using Kind = QuestionDedupeKey::Kind;

TEST(QuestionDedupeKeySet, KeysAreEqualAsTheirKindSubjectAndTextAre) {
    QuestionDedupeKeySet keys;
    EXPECT_TRUE(keys.insert({TrainingSubject::legal, Kind::id, QStringLiteral("17")}));
    // The same text at an offset of a longer owner, as parsed questions give their ids.
    EXPECT_FALSE(keys.insert({TrainingSubject::legal, Kind::id, QStringLiteral("16_17"), 3}));
    EXPECT_TRUE(keys.insert({TrainingSubject::professional, Kind::id, QStringLiteral("17")}));
    EXPECT_TRUE(keys.insert({TrainingSubject::legal, Kind::text, QStringLiteral("17")}));
    // The whole kind ignores the subject.
    EXPECT_TRUE(keys.insert({TrainingSubject::legal, Kind::whole, QStringLiteral("16_n1")}));
    EXPECT_FALSE(
        keys.insert({TrainingSubject::professional, Kind::whole, QStringLiteral("16_n1")}));
    // Six inserts were made and two of them were repeats, so four keys remain.
    EXPECT_EQ(keys.size(), 4);
    EXPECT_TRUE(keys.contains({TrainingSubject::professional, Kind::id, QStringLiteral("17")}));
    EXPECT_FALSE(keys.contains({TrainingSubject::professional, Kind::text, QStringLiteral("18")}));
    // A set that has never had an insert must still answer a lookup.
    EXPECT_FALSE(QuestionDedupeKeySet().contains({TrainingSubject::legal, Kind::id, "1"}));
}

TEST(QuestionDedupeKeySet, GrowsAndAgreesWithAHashSet) {
    // Many keys, with repeats, across several growths of the table.
    QuestionDedupeKeySet keys;
    QSet<QuestionDedupeKey> reference;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20000; i += 1 + round) {
            // 15000 is divisible by 2 and by 3, so i and i - 15000 give the same subject, kind and
            // text. Round 0 therefore adds 15000 keys and repeats 5000, and the later rounds add
            // none.
            const QuestionDedupeKey key(i % 2 ? TrainingSubject::legal
                                              : TrainingSubject::professional,
                                        i % 3 ? Kind::id : Kind::text, QString::number(i % 15000));
            const bool added = !reference.contains(key);
            reference.insert(key);
            ASSERT_EQ(keys.insert(key), added) << round << ' ' << i;
        }
    }
    EXPECT_EQ(keys.size(), reference.size());
    for (const QuestionDedupeKey& key : reference) {
        EXPECT_TRUE(keys.contains(key));
    }
}
