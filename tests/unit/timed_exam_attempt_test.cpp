/*
 * Drives one exam attempt with clock readings made by hand, so that hours pass without waiting.
 * Calls that depend on time take a reading that pairs a monotonic and a wall time. Within a run
 * the attempt measures by the monotonic part; once it has gone through JSON into a new run, the
 * wall time since its last checkpoint fills the gap until the next checkpoint. The remaining tests
 * cover answers and flags, the end states, which are final, and the exact stored text with the
 * damaged forms that reading refuses.
 */
#include "models/timed_exam_attempt.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using namespace veyra;
using namespace std::chrono_literals;
using std::chrono::milliseconds;
using WallTime = std::chrono::system_clock::time_point;
using Json = nlohmann::ordered_json;

namespace {

// The two clocks of one run of the application, moved by hand. A new run starts its monotonic
// clock over, as a reboot does; the wall clock goes on.
class FakeExamClock {
public:
    ExamClockReading now() const { return _reading; }
    // Real time passes: both clocks move.
    void pass(milliseconds span) {
        _reading.monotonic += span;
        _reading.wall += span;
    }
    // The user sets the wall clock; the monotonic clock is not moved by it.
    void setWall(milliseconds shift) { _reading.wall += shift; }
    // The application is closed for `span` and started again.
    void restartAfter(milliseconds span) {
        _reading.wall += span;
        // Far below the 7 hours of the first run, so subtracting an anchor of the old run would
        // give a negative span.
        _reading.monotonic = 12s;
    }

private:
    // 2026-12-16 09:00:00 UTC; the monotonic clock has run for a while since boot.
    ExamClockReading _reading{.monotonic = 7h, .wall = WallTime(1797411600000ms)};
};

// The numbers below rest on this paper: 60 minutes at the start and question indexes 0 to 2.
TimedExamPaper threeQuestionPaper() {
    return TimedExamPaper{
        .questionIds = {QStringLiteral("16_1"), QStringLiteral("16_2"), QStringLiteral("17_3")},
        .subject = TrainingSubject::professional,
        .subfieldId = QStringLiteral("5"),
        .subfieldTitle = QStringLiteral("法医病理"),
        .durationMinutes = 60,
        .passPercent = 60};
}

QStringList keys(std::initializer_list<const char16_t*> texts) {
    QStringList list;
    for (const char16_t* text : texts) {
        list.append(QString::fromUtf16(text));
    }
    return list;
}

// The stored text of `attempt` after a run ends, read back by the next run.
TimedExamAttempt storedAndReadBack(const TimedExamAttempt& attempt) {
    const std::optional<TimedExamAttempt> read =
        TimedExamAttempt::fromJson(Json::parse(attempt.toJsonText().toStdString()));
    EXPECT_TRUE(read.has_value());
    // EXPECT_TRUE has already reported a failed read; falling back to `attempt` lets the test go
    // on without reading an empty optional.
    return read.value_or(attempt);
}

} // namespace

TEST(TimedExamAttempt, StartsUnansweredWithTheWholeDurationLeft) {
    FakeExamClock clock;
    const TimedExamAttempt attempt(QStringLiteral("a1"), threeQuestionPaper(), clock.now());

    EXPECT_TRUE(attempt.isInProgress());
    EXPECT_EQ(attempt.questionCount(), 3);
    EXPECT_EQ(attempt.answeredCount(), 0);
    EXPECT_EQ(attempt.flaggedCount(), 0);
    EXPECT_EQ(attempt.startedAt(), clock.now().wall);
    EXPECT_FALSE(attempt.endedAt().has_value());
    EXPECT_EQ(attempt.elapsed(clock.now()), 0ms);
    EXPECT_EQ(attempt.remaining(clock.now()), 60min);
}

TEST(TimedExamAttempt, TimeWithinARunFollowsTheMonotonicClockNotWallClockChanges) {
    FakeExamClock clock;
    const TimedExamAttempt attempt(QStringLiteral("a1"), threeQuestionPaper(), clock.now());
    clock.pass(10min);
    clock.setWall(-2h);
    // The wall clock now shows 1 hour 50 minutes before the start, yet the 10 minutes passed still
    // count in full.
    EXPECT_EQ(attempt.elapsed(clock.now()), 10min);
    clock.setWall(5h);
    clock.pass(15s);
    EXPECT_EQ(attempt.remaining(clock.now()), 50min - 15s);
    EXPECT_FALSE(attempt.isTimeUp(clock.now()));
    // 60 minutes and 15 seconds have now passed; the time left stops at zero and does not go
    // negative.
    clock.pass(50min);
    EXPECT_EQ(attempt.remaining(clock.now()), 0ms);
    EXPECT_TRUE(attempt.isTimeUp(clock.now()));
}

TEST(TimedExamAttempt, AnswersKeepTheirOrderOnceEachAndEmptyMeansUnanswered) {
    FakeExamClock clock;
    TimedExamAttempt attempt(QStringLiteral("a1"), threeQuestionPaper(), clock.now());

    // The second C is dropped and the order of first appearance stays: C, A, not sorted.
    EXPECT_TRUE(attempt.setAnswer(1, keys({u"C", u"A", u"C"}), clock.now()));
    EXPECT_EQ(attempt.answerAt(1), keys({u"C", u"A"}));
    // The result tells whether anything changed, so giving the stored answer again yields false.
    EXPECT_FALSE(attempt.setAnswer(1, keys({u"C", u"A"}), clock.now()));
    EXPECT_EQ(attempt.answeredCount(), 1);
    // Clearing is a change like any other, hence true, and the question no longer counts as
    // answered.
    EXPECT_TRUE(attempt.setAnswer(1, {}, clock.now()));
    EXPECT_FALSE(attempt.isAnswered(1));

    // The nearest indexes outside 0 to 2. Setters refuse them and getters give an empty answer or
    // no flag, so callers get no exception.
    for (const int outside : {-1, 3}) {
        EXPECT_FALSE(attempt.setAnswer(outside, keys({u"A"}), clock.now()));
        EXPECT_FALSE(attempt.setFlagged(outside, true, clock.now()));
        EXPECT_TRUE(attempt.answerAt(outside).isEmpty());
        EXPECT_FALSE(attempt.isFlagged(outside));
    }
    EXPECT_TRUE(attempt.setFlagged(2, true, clock.now()));
    EXPECT_FALSE(attempt.setFlagged(2, true, clock.now()));
    EXPECT_EQ(attempt.flaggedCount(), 1);
    EXPECT_TRUE(attempt.setFlagged(2, false, clock.now()));
    EXPECT_EQ(attempt.flaggedCount(), 0);
}

TEST(TimedExamAttempt, ATapReplacesASingleChoiceAndTogglesAMultipleOne) {
    struct Case {
        QuestionType type;
        QStringList before;
        QString tapped;
        QStringList after;
    };
    // Single and judge questions hold one key, and tapping the chosen one again keeps it. Multiple
    // and indefinite ones toggle: a new key goes to the end, and removing the last one leaves an
    // empty list, which means unanswered.
    const Case cases[] = {
        {QuestionType::single, {}, QStringLiteral("B"), keys({u"B"})},
        {QuestionType::single, keys({u"A"}), QStringLiteral("B"), keys({u"B"})},
        {QuestionType::single, keys({u"B"}), QStringLiteral("B"), keys({u"B"})},
        {QuestionType::judge, keys({u"✓"}), QStringLiteral("✕"), keys({u"✕"})},
        {QuestionType::multiple, keys({u"A"}), QStringLiteral("C"), keys({u"A", u"C"})},
        {QuestionType::multiple, keys({u"A", u"C"}), QStringLiteral("A"), keys({u"C"})},
        {QuestionType::indefinite, keys({u"D"}), QStringLiteral("D"), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimedExamAttempt::keysAfterTap(c.type, c.before, c.tapped), c.after)
            << questionTypeName(c.type).toStdString() << " tap " << c.tapped.toStdString();
    }
}

TEST(TimedExamAttempt, TimeRunsOnWhileTheApplicationIsClosed) {
    FakeExamClock clock;
    TimedExamAttempt attempt(QStringLiteral("a1"), threeQuestionPaper(), clock.now());
    clock.pass(20min);
    // An answer also stores the time used so far: 20 minutes, together with the wall time of the
    // change.
    attempt.setAnswer(0, keys({u"A"}), clock.now());
    clock.pass(3min); // not stored: the process is killed before the next change

    clock.restartAfter(7min);
    TimedExamAttempt resumed = storedAndReadBack(attempt);
    // Before the new run anchors its clock, the wall clock measures the time since the save.
    EXPECT_EQ(resumed.elapsed(clock.now()), 30min);
    // Ties the 30 minutes to the new monotonic clock. From here wall clock changes no longer
    // count: 5 more minutes make 35 used and 25 left, although the wall clock is then set back an
    // hour.
    resumed.checkpoint(clock.now());
    EXPECT_EQ(resumed.elapsed(clock.now()), 30min);
    EXPECT_EQ(resumed.answerAt(0), keys({u"A"}));
    clock.pass(5min);
    clock.setWall(-1h);
    EXPECT_EQ(resumed.remaining(clock.now()), 25min);
}

TEST(TimedExamAttempt, AClockSetBackWhileClosedGivesNoTimeBack) {
    FakeExamClock clock;
    TimedExamAttempt attempt(QStringLiteral("a1"), threeQuestionPaper(), clock.now());
    clock.pass(40min);
    attempt.checkpoint(clock.now());
    // A negative span puts the wall clock 3 hours before the checkpoint. The gap counts as zero,
    // so the 40 minutes already used stand.
    clock.restartAfter(-3h);
    TimedExamAttempt resumed = storedAndReadBack(attempt);
    resumed.checkpoint(clock.now());
    EXPECT_EQ(resumed.elapsed(clock.now()), 40min);
}

TEST(TimedExamAttempt, APaperWhoseTimeRanOutWhileClosedIsHandedInWithTheWholeDurationUsed) {
    FakeExamClock clock;
    TimedExamAttempt attempt(QStringLiteral("a1"), threeQuestionPaper(), clock.now());
    clock.pass(50min);
    attempt.setAnswer(2, keys({u"B"}), clock.now());
    clock.restartAfter(3h);
    TimedExamAttempt resumed = storedAndReadBack(attempt);
    // 50 minutes stored and 180 closed would make 230; the time used is capped at the 60 of the
    // paper.
    resumed.checkpoint(clock.now());
    ASSERT_TRUE(resumed.isTimeUp(clock.now()));

    EXPECT_TRUE(resumed.handIn(clock.now()));
    EXPECT_EQ(resumed.state(), TimedExamState::handedIn);
    EXPECT_EQ(resumed.elapsed(clock.now()), 60min);
    // The end is the moment of handing in, not the earlier moment at which the time ran out.
    EXPECT_EQ(resumed.endedAt(), clock.now().wall);
    EXPECT_EQ(resumed.answerAt(2), keys({u"B"}));
}

TEST(TimedExamAttempt, AnEndedAttemptKeepsItsTimeAndTakesNoChanges) {
    FakeExamClock clock;
    TimedExamAttempt attempt(QStringLiteral("a1"), threeQuestionPaper(), clock.now());
    attempt.setAnswer(0, keys({u"A"}), clock.now());
    clock.pass(12min);
    ASSERT_TRUE(attempt.handIn(clock.now()));
    // The hour after the hand-in must not show in the elapsed time, which was fixed at 12 minutes.
    clock.pass(1h);

    EXPECT_EQ(attempt.elapsed(clock.now()), 12min);
    EXPECT_FALSE(attempt.setAnswer(0, keys({u"B"}), clock.now()));
    EXPECT_FALSE(attempt.setFlagged(0, true, clock.now()));
    // The first ending stands: neither a second hand-in nor abandoning replaces it, and both
    // report no change.
    EXPECT_FALSE(attempt.handIn(clock.now()));
    EXPECT_FALSE(attempt.abandon(clock.now()));
    EXPECT_EQ(attempt.state(), TimedExamState::handedIn);
    EXPECT_EQ(attempt.answerAt(0), keys({u"A"}));
    EXPECT_EQ(storedAndReadBack(attempt), attempt);

    // Abandoning stops the time just as handing in does.
    TimedExamAttempt abandoned(QStringLiteral("a2"), threeQuestionPaper(), clock.now());
    clock.pass(3min);
    EXPECT_TRUE(abandoned.abandon(clock.now()));
    EXPECT_EQ(abandoned.state(), TimedExamState::abandoned);
    EXPECT_EQ(abandoned.elapsed(clock.now()), 3min);
}

TEST(TimedExamAttempt, StoredFormIsCompactJsonWithItsMembersInOrder) {
    FakeExamClock clock;
    TimedExamAttempt attempt(QStringLiteral("a1"), threeQuestionPaper(), clock.now());
    clock.pass(90s);
    attempt.setAnswer(1, keys({u"C", u"A"}), clock.now());
    // Flagged in the order 2, 0 but stored as [0,2], by index.
    attempt.setFlagged(2, true, clock.now());
    attempt.setFlagged(0, true, clock.now());

    // Compared as text because member order counts. Both clocks moved 90 seconds, so "elapsed_ms"
    // is 90000 and "checkpoint_at" is "started_at" plus 90000. "answers" has one list for each
    // question, empty where unanswered.
    EXPECT_EQ(attempt.toJsonText().toStdString(),
              R"({"id":"a1","subject":"professional","subfield_id":"5",)"
              R"("subfield_title":"法医病理","duration_minutes":60,"pass_percent":60,)"
              R"("question_ids":["16_1","16_2","17_3"],"state":"in_progress",)"
              R"("started_at":1797411600000,"elapsed_ms":90000,"checkpoint_at":1797411690000,)"
              R"("answers":[[],["C","A"],[]],"flagged":[0,2]})");
    EXPECT_EQ(storedAndReadBack(attempt), attempt);
}

TEST(TimedExamAttempt, ReadingRejectsEveryFormItDoesNotWrite) {
    FakeExamClock clock;
    TimedExamAttempt attempt(QStringLiteral("a1"), threeQuestionPaper(), clock.now());
    // Checked to be readable first, so that each rejection below comes from the one member
    // replaced.
    const Json valid = attempt.toJson();
    ASSERT_TRUE(TimedExamAttempt::fromJson(valid).has_value());

    struct Case {
        const char* member;
        Json value;
    };
    // Covers missing types, values just past a limit (101 percent, 1441 minutes when a day has
    // 1440), repeated question ids and keys, and lists that do not fit the three questions: two
    // answers, or a flag at index 3. The lowest 64-bit time must be refused before any arithmetic,
    // since subtracting it from a later time would overflow. Json::array is spelled out because
    // nlohmann may read a braced list of pairs as an object.
    const Case cases[] = {
        {"id", nullptr},
        {"id", 7},
        {"subject", "法律法规"},
        {"subfield_id", nullptr},
        {"duration_minutes", 0},
        {"duration_minutes", "60"},
        {"duration_minutes", 1441},
        {"pass_percent", 101},
        {"pass_percent", -1},
        {"question_ids", Json::array({"16_1", "16_1", "17_3"})},
        {"question_ids", "16_1"},
        {"state", "paused"},
        {"state", "handed_in"}, // without "ended_at"
        {"started_at", 1.5},
        {"elapsed_ms", -1},
        {"elapsed_ms", 4102444800001},
        {"started_at", -1},
        {"checkpoint_at", std::numeric_limits<std::int64_t>::min()},
        {"checkpoint_at", 4102444800001},
        {"checkpoint_at", nullptr},
        {"answers", Json::array({Json::array(), Json::array()})},
        {"answers", Json::array({Json::array({"A", "A"}), Json::array(), Json::array()})},
        {"answers", Json::array({Json::array({1}), Json::array(), Json::array()})},
        {"answers", Json::array({nullptr, Json::array(), Json::array()})},
        {"answers", Json::object()},
        {"flagged", Json::array({3})},
        {"flagged", Json::array({-1})},
        {"flagged", Json::array({"0"})},
        {"flagged", nullptr},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one damage from hiding the next.
        Json damaged = valid;
        damaged[c.member] = c.value;
        EXPECT_FALSE(TimedExamAttempt::fromJson(damaged).has_value())
            << c.member << " = " << c.value.dump();
    }
    // An attempt in progress is stored without "ended_at", so it has to end before that member can
    // be damaged.
    attempt.handIn(clock.now());
    for (const Json& endedAt : {Json(-1), Json("1797411600000"), Json(nullptr)}) {
        Json damaged = attempt.toJson();
        damaged["ended_at"] = endedAt;
        EXPECT_FALSE(TimedExamAttempt::fromJson(damaged).has_value()) << endedAt.dump();
    }
    for (const Json& notAnObject : {Json(), Json::array(), Json("a1"), Json::object()}) {
        EXPECT_FALSE(TimedExamAttempt::fromJson(notAnObject).has_value()) << notAnObject.dump();
    }
}

TEST(TimedExamAttempt, ReadingIgnoresMembersItDoesNotKnow) {
    FakeExamClock clock;
    const TimedExamAttempt attempt(QStringLiteral("a1"), threeQuestionPaper(), clock.now());
    Json json = attempt.toJson();
    json["written_by"] = "a later version";
    // Comparing the optional with the attempt also fails when nothing was read.
    EXPECT_EQ(TimedExamAttempt::fromJson(json), attempt);
}
