/*
 * Saves a fixed exam attempt through the store into the preferences of a test app and reads it
 * back, comparing both the rebuilt object and the raw stored text. A store is cheap to construct,
 * so most checks build a new one around the current preferences. Text that can't be turned into an
 * attempt has to read as nothing, without an exception.
 */
#include "platform/preferences_store.h"
#include "services/timed_exam_store.h"
#include "support/test_app_context.h"

#include <gtest/gtest.h>

using namespace veyra;
using namespace std::chrono_literals;

namespace {

// Clock readings are fixed, so two calls give equal attempts and a test may compare against a
// fresh call.
TimedExamAttempt sampleAttempt() {
    const ExamClockReading start{.monotonic = 1h,
                                 .wall = std::chrono::system_clock::time_point(1797411600000ms)};
    TimedExamAttempt attempt(
        QStringLiteral("a1"),
        TimedExamPaper{.questionIds = {QStringLiteral("16_1"), QStringLiteral("16_2")},
                       .subject = TrainingSubject::legal,
                       .subfieldId = {},
                       .subfieldTitle = {},
                       .durationMinutes = 120,
                       .passPercent = 60},
        start);
    attempt.setAnswer(1, {QStringLiteral("B")}, {start.monotonic + 2min, start.wall + 2min});
    attempt.setFlagged(0, true, {start.monotonic + 3min, start.wall + 3min});
    return attempt;
}

} // namespace

TEST(TimedExamStore, AnAttemptSavedSurvivesARestart) {
    test::TestAppContext app;
    EXPECT_FALSE(TimedExamStore(app->preferences()).current().has_value());

    const TimedExamAttempt attempt = sampleAttempt();
    TimedExamStore(app->preferences()).saveCurrent(attempt);
    app.restart();

    EXPECT_EQ(TimedExamStore(app->preferences()).current(), attempt);
    EXPECT_EQ(app->preferences().getString(TimedExamStore::currentAttemptKey),
              attempt.toJsonText());
}

TEST(TimedExamStore, ClearingRemovesTheStoredAttempt) {
    test::TestAppContext app;
    TimedExamStore store(app->preferences());
    store.saveCurrent(sampleAttempt());
    store.clearCurrent();
    app.restart();
    // The store above was built before the restart, so the checks go to the preferences obtained
    // afterwards.
    EXPECT_FALSE(app->preferences().contains(TimedExamStore::currentAttemptKey));
    EXPECT_FALSE(TimedExamStore(app->preferences()).current().has_value());
}

TEST(TimedExamStore, ADamagedStoredAttemptIsIgnoredAndLeftForTheNextSave) {
    test::TestAppContext app;
    const QString practiceKey = QStringLiteral("practice_session_mockExam_legal");
    const QString practiceText = QStringLiteral(R"({"currentIndex":2,"records":{}})");
    app->preferences().setString(practiceKey, practiceText);
    // In order: text cut off mid-object, an array, an object without members, and a complete
    // attempt whose subject is unknown.
    for (const QString& damaged :
         {QStringLiteral("{\"id\":"), QStringLiteral("[]"), QStringLiteral("{}"),
          sampleAttempt().toJsonText().replace(QStringLiteral("\"legal\""),
                                               QStringLiteral("\"other\""))}) {
        app->preferences().setString(TimedExamStore::currentAttemptKey, damaged);
        EXPECT_FALSE(TimedExamStore(app->preferences()).current().has_value())
            << damaged.toStdString();
        // Reading must not delete or rewrite what it rejects.
        EXPECT_EQ(app->preferences().getString(TimedExamStore::currentAttemptKey), damaged);
    }
    EXPECT_EQ(app->preferences().getString(practiceKey), practiceText);

    TimedExamStore(app->preferences()).saveCurrent(sampleAttempt());
    EXPECT_EQ(TimedExamStore(app->preferences()).current(), sampleAttempt());
}

TEST(TimedExamStore, TextsThatAreNotAnAttemptReadAsNothingWithoutThrowing) {
    // The brackets balance, so depth is the only difficulty: a parser recursing once per level
    // could exhaust the stack.
    const QString deep = QString(200000, u'[') + QString(200000, u']');
    // Dropping the closing brace makes room for one more member, then the brace is put back.
    const QString deepMember =
        sampleAttempt().toJsonText().chopped(1) + QStringLiteral(",\"x\":") + deep + u'}';
    // In the last text the old number moves to a new member y, so the JSON stays well formed while
    // 1e999 exceeds the range of a double.
    for (const QString& text :
         {QString(), QStringLiteral("null"), QStringLiteral("{\"id\":\"a1\""), deep,
          sampleAttempt().toJsonText().replace(QStringLiteral("\"elapsed_ms\":"),
                                               QStringLiteral("\"elapsed_ms\":1e999,\"y\":"))}) {
        EXPECT_FALSE(TimedExamStore::readAttemptText(text).has_value())
            << text.left(80).toStdString();
    }
    EXPECT_EQ(TimedExamStore::readAttemptText(sampleAttempt().toJsonText()), sampleAttempt());
    // A member this version does not know is passed over, however deep it nests.
    EXPECT_EQ(TimedExamStore::readAttemptText(deepMember), sampleAttempt());
}
