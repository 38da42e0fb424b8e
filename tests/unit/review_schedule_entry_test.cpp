/*
 * Checks the value type behind the review schedule without any service, store or clock: each test
 * passes in the day it needs. An entry is either scheduled, with a step and a due day, or mastered
 * on a day. The tests follow it through an answer, the question whether it is due, and its JSON
 * text in both directions. Entries are compared as whole values, so a wrong step and a wrong day
 * both show up.
 */
#include "models/review_schedule_entry.h"

#include <gtest/gtest.h>
#include <optional>

namespace veyra {
namespace {

// The expected days and several JSON texts below are written out from this date, so moving it
// means working them out again.
const QDate today(2027, 1, 5);

TEST(ReviewScheduleEntryTest, ARightAnswerMovesOneStepOnAndMastersAfterTheLast) {
    struct Case {
        int step;
        ReviewScheduleEntry expected;
    };
    // Counted from the answer on 5 January, the gaps are 3, 7, 14 and 30 days: step 2 leads to
    // step 3, due on the 19th. Step 4 is the last, so a right answer there gives no further due
    // day.
    const Case cases[] = {
        {0, ReviewScheduleEntry::scheduled(1, QDate(2027, 1, 8))},
        {1, ReviewScheduleEntry::scheduled(2, QDate(2027, 1, 12))},
        {2, ReviewScheduleEntry::scheduled(3, QDate(2027, 1, 19))},
        {3, ReviewScheduleEntry::scheduled(4, QDate(2027, 2, 4))},
        {4, ReviewScheduleEntry::masteredOn(today)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.step);
        // Where it was due does not matter, only the day it is answered.
        const ReviewScheduleEntry overdue =
            ReviewScheduleEntry::scheduled(each.step, today.addDays(-9));
        EXPECT_EQ(overdue.afterAnswer(true, today), each.expected);
        // A wrong answer drops any step back to 0, due the day after the answer.
        EXPECT_EQ(overdue.afterAnswer(false, today),
                  ReviewScheduleEntry::scheduled(0, QDate(2027, 1, 6)));
    }
}

TEST(ReviewScheduleEntryTest, OnlyAScheduledEntryOnOrBeforeItsDayIsDue) {
    EXPECT_TRUE(ReviewScheduleEntry::scheduled(2, today).isDueBy(today));
    EXPECT_TRUE(ReviewScheduleEntry::scheduled(2, today.addDays(-30)).isDueBy(today));
    EXPECT_FALSE(ReviewScheduleEntry::scheduled(0, today.addDays(1)).isDueBy(today));
    // The mastered day is already past, so comparing dates alone would wrongly call this entry
    // due.
    EXPECT_FALSE(ReviewScheduleEntry::masteredOn(today.addDays(-3)).isDueBy(today));
}

TEST(ReviewScheduleEntryTest, ReadsTheTwoFormsAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<ReviewScheduleEntry> expected;
    };
    const std::optional<ReviewScheduleEntry> none;
    // Steps run from 0 to 4 and days from 1970-01-01 to 2100-12-31, with both ends accepted and
    // their neighbours refused. A text mixing both forms is refused, not settled in favour of one.
    const Case cases[] = {
        {R"({"step":0,"due":"2027-01-05"})", ReviewScheduleEntry::scheduled(0, today)},
        {R"({"step":4,"due":"2100-12-31"})",
         ReviewScheduleEntry::scheduled(4, QDate(2100, 12, 31))},
        {R"({"due":"1970-01-01","step":3})", ReviewScheduleEntry::scheduled(3, QDate(1970, 1, 1))},
        {R"({"mastered":"2027-01-05"})", ReviewScheduleEntry::masteredOn(today)},
        // Members of other names, and null ones, are as if absent.
        {R"({"step":1,"due":"2027-01-05","note":[1]})", ReviewScheduleEntry::scheduled(1, today)},
        {R"({"step":1,"due":"2027-01-05","mastered":null})",
         ReviewScheduleEntry::scheduled(1, today)},
        {R"({"mastered":"2027-01-05","step":null})", ReviewScheduleEntry::masteredOn(today)},
        {R"({"step":5,"due":"2027-01-05"})", none},
        {R"({"step":-1,"due":"2027-01-05"})", none},
        {R"({"step":1.0,"due":"2027-01-05"})", none},
        {R"({"step":"1","due":"2027-01-05"})", none},
        {R"({"step":1})", none},
        {R"({"due":"2027-01-05"})", none},
        {R"({"step":1,"due":"2027-1-5"})", none},
        {R"({"step":1,"due":"2027-02-30"})", none},
        {R"({"step":1,"due":"2027-01-05T00:00"})", none},
        {R"({"step":1,"due":" 2027-01-05"})", none},
        {R"({"step":1,"due":"1969-12-31"})", none},
        {R"({"step":1,"due":"2101-01-01"})", none},
        {R"({"step":1,"due":20270105})", none},
        {R"({"mastered":"2027-01-05","step":4,"due":"2027-01-05"})", none},
        {R"({"mastered":"2027-01-05","due":"2027-01-05"})", none},
        {R"({"mastered":true})", none},
        {R"({})", none},
        {R"([0,"2027-01-05"])", none},
        {R"({"step":0,"due":"2027-01-05")", none},
        {"", none},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text);
        const std::optional<ReviewScheduleEntry> read =
            ReviewScheduleEntry::fromJsonText(QString::fromUtf8(each.text));
        EXPECT_EQ(read, each.expected);
        if (read) {
            // Compares entries, not texts, because an accepted input may order its members
            // differently or carry extra ones that are not written back.
            EXPECT_EQ(ReviewScheduleEntry::fromJsonText(read->toJsonText()), read);
        }
    }
}

// Reading takes the members in either order, but writing is pinned to the exact characters, step
// before due.
TEST(ReviewScheduleEntryTest, WritesCompactJson) {
    EXPECT_EQ(ReviewScheduleEntry::scheduled(3, QDate(2027, 1, 19)).toJsonText(),
              QStringLiteral(R"({"step":3,"due":"2027-01-19"})"));
    EXPECT_EQ(ReviewScheduleEntry::masteredOn(today).toJsonText(),
              QStringLiteral(R"({"mastered":"2027-01-05"})"));
}

} // namespace
} // namespace veyra
