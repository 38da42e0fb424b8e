#include "platform/preferences_store.h"
#include "services/practice_progress_service.h"
#include "services/review_schedule_service.h"
#include "support/change_counter.h"
#include "support/test_app_context.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace veyra {
namespace {

using enum PracticeMode;
using enum TrainingSubject;
using test::ChangeCounter;
using Entry = ReviewScheduleEntry;

const QString a = QStringLiteral("a");
const QString b = QStringLiteral("b");
const QString c = QStringLiteral("c");

std::chrono::system_clock::time_point localTime(QDate day, QTime time) {
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(QDateTime(day, time).toMSecsSinceEpoch()));
}

// The services over one data folder with a clock the test sets; restart() is the application
// started again.
class ReviewScheduleServiceTest : public ::testing::Test {
protected:
    ReviewScheduleServiceTest() {
        test::TestAppContextOptions options;
        options.examClock = [this] { return ExamClockReading{std::chrono::milliseconds(0), _now}; };
        _app = std::make_unique<test::TestAppContext>(std::move(options));
        setNow(QDate(2027, 1, 5), QTime(9, 30));
        initServices();
    }

    void setNow(QDate day, QTime time = QTime(12, 0)) { _now = localTime(day, time); }
    void initServices() {
        progress().init();
        schedule().init();
    }
    void restart() {
        _app->restart();
        initServices();
    }
    PracticeProgressService& progress() {
        return _app->context().service<PracticeProgressService>();
    }
    ReviewScheduleService& schedule() { return _app->context().service<ReviewScheduleService>(); }
    PreferencesStore& store() { return _app->context().preferences(); }
    std::optional<QString> stored(const QString& id) {
        return store().getString(ReviewScheduleService::entryKeyPrefix() + id);
    }
    void answer(PracticeMode mode, const QString& id, bool isCorrect) {
        progress().recordAnswer(0, isCorrect, mode, id, {QStringLiteral("A")}, legal);
    }
    // A folder in the journal's place makes the store's writes fail from when it next opens
    // its file.
    void breakStore() {
        const QString journal = store().filePath();
        ASSERT_TRUE(!QFile::exists(journal) ||
                    QFile::rename(journal, journal + QStringLiteral(".kept")));
        ASSERT_TRUE(QDir().mkpath(journal));
    }

    std::chrono::system_clock::time_point _now;
    std::unique_ptr<test::TestAppContext> _app;
};

TEST_F(ReviewScheduleServiceTest, AMistakeComesBackAfterEachIntervalUntilItIsMastered) {
    answer(sequential, a, false);
    EXPECT_EQ(schedule().entry(a), Entry::scheduled(0, QDate(2027, 1, 6)));
    EXPECT_TRUE(schedule().dueIds().isEmpty());

    struct Step {
        QDate answeredOn;
        std::optional<Entry> after;
    };
    const Step steps[] = {
        {QDate(2027, 1, 6), Entry::scheduled(1, QDate(2027, 1, 9))},
        {QDate(2027, 1, 9), Entry::scheduled(2, QDate(2027, 1, 16))},
        {QDate(2027, 1, 16), Entry::scheduled(3, QDate(2027, 1, 30))},
        {QDate(2027, 1, 30), Entry::scheduled(4, QDate(2027, 3, 1))},
        {QDate(2027, 3, 1), Entry::masteredOn(QDate(2027, 3, 1))},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.answeredOn.toString(Qt::ISODate).toStdString());
        // Not due the day before; due on the day.
        setNow(step.answeredOn.addDays(-1));
        EXPECT_TRUE(schedule().dueIds().isEmpty());
        setNow(step.answeredOn);
        EXPECT_EQ(schedule().dueIds(), QStringList{a});
        answer(review, a, true);
        EXPECT_EQ(schedule().entry(a), step.after);
        EXPECT_EQ(stored(a), step.after->toJsonText());
        // What is stored is what the next start reads.
        restart();
        EXPECT_EQ(schedule().entry(a), step.after);
    }
    // Mastered, it stays out of the review for good, although the book still holds it.
    setNow(QDate(2028, 1, 1));
    EXPECT_TRUE(schedule().dueIds().isEmpty());
    EXPECT_EQ(progress().wrongIds(), QStringList{a});
}

TEST_F(ReviewScheduleServiceTest, AWrongReviewAnswerStartsOverAndKeepsTheWrongBookRule) {
    answer(sequential, a, false);
    setNow(QDate(2027, 1, 6));
    answer(review, a, true);
    setNow(QDate(2027, 1, 9));
    answer(review, a, true);
    ASSERT_EQ(schedule().entry(a), Entry::scheduled(2, QDate(2027, 1, 16)));

    setNow(QDate(2027, 1, 20));
    answer(review, a, false);
    EXPECT_EQ(schedule().entry(a), Entry::scheduled(0, QDate(2027, 1, 21)));
    EXPECT_EQ(progress().wrongIds(), QStringList{a});

    // A wrong review answer to a question that had left the book puts it back in, as a wrong
    // answer in any mode does; a right one in the review never takes it out.
    progress().removeFromWrongBook(a);
    setNow(QDate(2027, 1, 21));
    answer(review, a, false);
    EXPECT_EQ(progress().wrongIds(), QStringList{a});
    EXPECT_EQ(schedule().entry(a), Entry::scheduled(0, QDate(2027, 1, 22)));
    setNow(QDate(2027, 1, 22));
    answer(review, a, true);
    EXPECT_EQ(progress().wrongIds(), QStringList{a});
    EXPECT_EQ(schedule().entry(a), Entry::scheduled(1, QDate(2027, 1, 25)));
}

TEST_F(ReviewScheduleServiceTest, OnlyReviewAnswersToDueQuestionsMoveTheSchedule) {
    answer(sequential, a, false);
    setNow(QDate(2027, 1, 6));
    const Entry due = Entry::scheduled(0, QDate(2027, 1, 6));
    for (const PracticeMode mode : {sequential, mockExam, flagged, search}) {
        SCOPED_TRACE(practiceModeName(mode).toStdString());
        answer(mode, a, true);
        answer(mode, a, false);
        EXPECT_EQ(schedule().entry(a), due);
    }
    answer(review, a, true);
    const Entry moved = Entry::scheduled(1, QDate(2027, 1, 9));
    ASSERT_EQ(schedule().entry(a), moved);
    // The same question answered again that day (its answer changed) is no longer due: neither
    // a second right answer skips an interval nor a wrong one undoes the first.
    answer(review, a, true);
    EXPECT_EQ(schedule().entry(a), moved);
    answer(review, a, false);
    EXPECT_EQ(schedule().entry(a), moved);
    // A question that was never scheduled is not brought in by a right review answer.
    answer(review, b, true);
    EXPECT_EQ(schedule().entry(b), std::nullopt);
    // A right answer in the wrong-question book takes it out of the book only.
    answer(wrongBook, a, true);
    EXPECT_TRUE(progress().wrongIds().isEmpty());
    EXPECT_EQ(schedule().entry(a), moved);
}

TEST_F(ReviewScheduleServiceTest, EnteringTheBookAgainStartsOverEvenWhenMastered) {
    store().setString(ReviewScheduleService::entryKeyPrefix() + a,
                      Entry::masteredOn(QDate(2026, 12, 1)).toJsonText());
    store().setString(ReviewScheduleService::entryKeyPrefix() + b,
                      Entry::scheduled(3, QDate(2027, 1, 20)).toJsonText());
    restart();
    // By a wrong answer, by a handed-in timed paper, by being put back by hand.
    answer(mockExam, a, false);
    EXPECT_EQ(schedule().entry(a), Entry::scheduled(0, QDate(2027, 1, 6)));
    progress().addWrongIds({b, c});
    EXPECT_EQ(schedule().entry(b), Entry::scheduled(0, QDate(2027, 1, 6)));
    EXPECT_EQ(schedule().entry(c), Entry::scheduled(0, QDate(2027, 1, 6)));

    setNow(QDate(2027, 1, 6));
    answer(review, c, true);
    progress().removeFromWrongBook(c);
    ASSERT_EQ(schedule().entry(c), Entry::scheduled(1, QDate(2027, 1, 9)));
    progress().putBackIntoWrongBook(c);
    EXPECT_EQ(schedule().entry(c), Entry::scheduled(0, QDate(2027, 1, 7)));
    // An answer that does not bring the question into the book changes nothing.
    answer(sequential, c, false);
    EXPECT_EQ(schedule().entry(c), Entry::scheduled(0, QDate(2027, 1, 7)));
}

TEST_F(ReviewScheduleServiceTest, InitSchedulesTheBookQuestionsWithoutAnEntryDueToday) {
    // A book from before the review existed, one question of which has an entry, one is
    // mastered, and one whose entry a crash kept from being written is damaged.
    store().setStringList(QStringLiteral("wrong_question_ids"), {a, b, c, QStringLiteral("d")});
    store().setString(ReviewScheduleService::entryKeyPrefix() + b,
                      Entry::scheduled(2, QDate(2027, 1, 8)).toJsonText());
    store().setString(ReviewScheduleService::entryKeyPrefix() + c,
                      Entry::masteredOn(QDate(2027, 1, 1)).toJsonText());
    store().setString(ReviewScheduleService::entryKeyPrefix() + QStringLiteral("d"),
                      QStringLiteral(R"({"step":9,"due":"2027-01-05"})"));
    setNow(QDate(2027, 1, 5), QTime(23, 59, 59));
    restart();
    ChangeCounter afterRestart(schedule());

    const Entry dueToday = Entry::scheduled(0, QDate(2027, 1, 5));
    EXPECT_EQ(schedule().entry(a), dueToday);
    EXPECT_EQ(schedule().entry(b), Entry::scheduled(2, QDate(2027, 1, 8)));
    EXPECT_EQ(schedule().entry(c), Entry::masteredOn(QDate(2027, 1, 1)));
    EXPECT_EQ(schedule().entry(QStringLiteral("d")), dueToday);
    EXPECT_EQ(schedule().dueIds(), (QStringList{a, QStringLiteral("d")}));
    EXPECT_EQ(stored(a), dueToday.toJsonText());
    EXPECT_EQ(stored(QStringLiteral("d")), dueToday.toJsonText());
    _app->flushFrame();
    EXPECT_EQ(afterRestart.count(), 0);

    // Once written they are not moved by the next start, a day later.
    setNow(QDate(2027, 1, 6), QTime(0, 0, 1));
    restart();
    EXPECT_EQ(schedule().entry(a), dueToday);
}

TEST_F(ReviewScheduleServiceTest, AQuestionThatEnteredTheBookAfterItWasMasteredIsDueAgain) {
    // Mastered on the 3rd; back in the book on the 4th, but the process ended before the
    // schedule's reset was written. A question mastered while it stayed in the book (entered
    // long before) keeps its mark.
    store().setStringList(QStringLiteral("wrong_question_ids"), {a, b});
    const auto addedOn = [](QDate day) {
        return WrongBookRecord{QDateTime(day, QTime(10, 0)).toMSecsSinceEpoch(), 1, std::nullopt,
                               WrongBookRemoval::answered}
            .toJsonText();
    };
    store().setString(PracticeProgressService::wrongBookRecordKeyPrefix() + a,
                      addedOn(QDate(2027, 1, 4)));
    store().setString(PracticeProgressService::wrongBookRecordKeyPrefix() + b,
                      addedOn(QDate(2026, 11, 1)));
    for (const QString& id : {a, b}) {
        store().setString(ReviewScheduleService::entryKeyPrefix() + id,
                          Entry::masteredOn(QDate(2027, 1, 3)).toJsonText());
    }
    restart();
    EXPECT_EQ(schedule().entry(a), Entry::scheduled(0, QDate(2027, 1, 5)));
    EXPECT_EQ(stored(a), Entry::scheduled(0, QDate(2027, 1, 5)).toJsonText());
    EXPECT_EQ(schedule().entry(b), Entry::masteredOn(QDate(2027, 1, 3)));
}

TEST_F(ReviewScheduleServiceTest, DaysAreLocalCalendarDays) {
    setNow(QDate(2027, 1, 5), QTime(23, 59, 59));
    EXPECT_EQ(schedule().today(), QDate(2027, 1, 5));
    answer(sequential, a, false);
    EXPECT_EQ(schedule().entry(a), Entry::scheduled(0, QDate(2027, 1, 6)));
    EXPECT_TRUE(schedule().dueIds().isEmpty());

    // One second later it is the next day: due, although less than a day has passed.
    setNow(QDate(2027, 1, 6), QTime(0, 0, 0));
    EXPECT_EQ(schedule().today(), QDate(2027, 1, 6));
    EXPECT_EQ(schedule().dueIds(), QStringList{a});
    answer(review, a, true);
    EXPECT_EQ(schedule().entry(a), Entry::scheduled(1, QDate(2027, 1, 9)));
    setNow(QDate(2027, 1, 8), QTime(23, 59, 59));
    EXPECT_TRUE(schedule().dueIds().isEmpty());
    setNow(QDate(2027, 1, 9), QTime(0, 0, 0));
    EXPECT_EQ(schedule().dueIds(), QStringList{a});
}

TEST_F(ReviewScheduleServiceTest, TheMostOverdueComeFirstAndEqualOnesInTheBooksOrder) {
    const QString d = QStringLiteral("d");
    const QString outside = QStringLiteral("0");
    store().setStringList(QStringLiteral("wrong_question_ids"), {c, a, d, b});
    const auto put = [this](const QString& id, const Entry& entry) {
        store().setString(ReviewScheduleService::entryKeyPrefix() + id, entry.toJsonText());
    };
    put(a, Entry::scheduled(1, QDate(2027, 1, 2)));
    put(b, Entry::scheduled(3, QDate(2027, 1, 2)));
    put(c, Entry::scheduled(0, QDate(2027, 1, 4)));
    put(d, Entry::scheduled(2, QDate(2027, 1, 6)));
    // Left the book: after those of the book that are due as long.
    put(outside, Entry::scheduled(0, QDate(2027, 1, 2)));
    restart();
    EXPECT_EQ(schedule().dueIds(), (QStringList{a, b, outside, c}));
    setNow(QDate(2027, 1, 6));
    EXPECT_EQ(schedule().dueIds(), (QStringList{a, b, outside, c, d}));
}

TEST_F(ReviewScheduleServiceTest, ADamagedEntryIsSkippedAndHidesNoOther) {
    const auto putText = [this](const QString& id, const char* text) {
        store().setString(ReviewScheduleService::entryKeyPrefix() + id, QString::fromUtf8(text));
    };
    putText(a, R"({"step":1,"due":"2027-01-03"})");
    putText(b, "{not json");
    putText(QString(), R"({"step":1,"due":"2027-01-03"})");
    putText(c, R"({"step":2,"due":"2027-13-01"})");
    store().setBool(ReviewScheduleService::entryKeyPrefix() + QStringLiteral("e"), true);
    putText(QStringLiteral("f"), R"({"mastered":"2027-01-01"})");
    restart();
    EXPECT_EQ(schedule().entry(a), Entry::scheduled(1, QDate(2027, 1, 3)));
    EXPECT_EQ(schedule().entry(QStringLiteral("f")), Entry::masteredOn(QDate(2027, 1, 1)));
    EXPECT_EQ(schedule().entry(b), std::nullopt);
    EXPECT_EQ(schedule().entry(c), std::nullopt);
    EXPECT_EQ(schedule().entry(QStringLiteral("e")), std::nullopt);
    EXPECT_EQ(schedule().dueIds(), QStringList{a});
    // The damaged text stays until the question is scheduled again.
    EXPECT_EQ(stored(b), QStringLiteral("{not json"));
    answer(sequential, b, false);
    EXPECT_EQ(stored(b), Entry::scheduled(0, QDate(2027, 1, 6)).toJsonText());
}

TEST_F(ReviewScheduleServiceTest, ChangesAreReportedAfterTheNextFrameOnly) {
    ChangeCounter spy(schedule());
    answer(sequential, a, false);
    EXPECT_EQ(spy.count(), 0);
    _app->flushFrame();
    EXPECT_EQ(spy.count(), 1);
    // Nothing that changes nothing is reported.
    schedule().enter({a});
    answer(review, a, true);
    _app->flushFrame();
    EXPECT_EQ(spy.count(), 1);
    setNow(QDate(2027, 1, 6));
    answer(review, a, true);
    _app->flushFrame();
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(ReviewScheduleServiceTest, AFailedWriteLeavesTheScheduleAsItWas) {
    answer(sequential, a, false);
    setNow(QDate(2027, 1, 6));
    // Started again, the store opens its file at its next write.
    restart();
    ChangeCounter spy(schedule());
    breakStore();
    EXPECT_THROW(schedule().recordReviewAnswer(a, true), std::runtime_error);
    EXPECT_THROW(schedule().enter({a, b}), std::runtime_error);
    EXPECT_EQ(schedule().entry(a), Entry::scheduled(0, QDate(2027, 1, 6)));
    EXPECT_EQ(schedule().entry(b), std::nullopt);
    EXPECT_EQ(schedule().dueIds(), QStringList{a});
    _app->flushFrame();
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ReviewScheduleServiceTest, AFailedWriteAtInitStillSchedulesTheBookForToday) {
    store().setStringList(QStringLiteral("wrong_question_ids"), {a});
    _app->restart();
    progress().init();
    breakStore();
    schedule().init();
    EXPECT_EQ(schedule().entry(a), Entry::scheduled(0, QDate(2027, 1, 5)));
    EXPECT_EQ(schedule().dueIds(), QStringList{a});
}

} // namespace
} // namespace veyra
