/*
 * Runs the exam service against real files and preferences in a test folder, with a clock that the
 * test moves. An attempt is started from a drawn paper, changed by taps and flags, and ends by
 * hand-in, by running out of time or by being abandoned; a hand-in files a summary and a review
 * and adds wrongly answered questions to the practice wrong book. Restarts rebuild the services
 * over the same folders, which shows what was stored and how the start deals with an attempt that
 * ran out, was cut off or left files behind. The last tests check pruning, remembered choices and
 * usable ids.
 */
#include "platform/preferences_store.h"
#include "services/practice_progress_service.h"
#include "services/timed_exam_service.h"
#include "support/test_app_context.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace veyra;
using namespace std::chrono_literals;

namespace {

// `correct` holds bare keys, the same text that tapOption is given. Stem and explanation contain
// the id, so a test can tell whose text came back from storage.
Question question(const QString& id, QuestionType type, const QStringList& correct,
                  const QString& scopeId = QStringLiteral("16")) {
    return Question(
        id, TrainingSubject::professional, type, scopeId, 0, QStringLiteral("题干") + id,
        {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")},
        correct, QStringLiteral("解析") + id, 0, 0, 0, 0, 0);
}

// A professional paper of four questions over two subfields: q1 (single, B) and q2 (multiple,
// A and C) in 法医病理 (scope 16), q3 (judge, A) in 法医临床 (scope 17), q4 (single, D) in
// neither.
DrawnTimedExam fourQuestionPaper() {
    DrawnTimedExam drawn;
    drawn.paper.subject = TrainingSubject::professional;
    drawn.paper.durationMinutes = 60;
    // With four questions, two right answers just pass and one does not.
    drawn.paper.passPercent = 50;
    QList<Question> questions = {
        question(QStringLiteral("q1"), QuestionType::single, {QStringLiteral("B")}),
        question(QStringLiteral("q2"), QuestionType::multiple,
                 {QStringLiteral("A"), QStringLiteral("C")}),
        question(QStringLiteral("q3"), QuestionType::judge, {QStringLiteral("A")},
                 QStringLiteral("17")),
        question(QStringLiteral("q4"), QuestionType::single, {QStringLiteral("D")},
                 QStringLiteral("99"))};
    for (int index = 0; index < questions.size(); ++index) {
        // Replaces the 0 set by question() with the place on the paper, counted from 1.
        questions[index] = questions.at(index).withNumber(index + 1);
    }
    drawn.questions = QuestionList(std::move(questions));
    // The ids are taken from the finished list, so paper and questions agree in order; the local
    // list has been moved from by now.
    for (const Question& each : drawn.questions) {
        drawn.paper.questionIds.append(each.id());
    }
    return drawn;
}

QList<ExamScopeNode> twoSubfields() {
    return {ExamScopeNode(QStringLiteral("5"), QStringLiteral("法医病理"),
                          {ExamScopeNode(QStringLiteral("16"), QStringLiteral("死因鉴定"))}),
            ExamScopeNode(QStringLiteral("6"), QStringLiteral("法医临床"),
                          {ExamScopeNode(QStringLiteral("17"), QStringLiteral("损伤程度"))})};
}

// The two clocks, moved by the test; both advance together unless a test says otherwise.
struct FakeClock {
    ExamClockReading reading{1h, std::chrono::system_clock::time_point(1797411600000ms)};
    void advance(std::chrono::milliseconds by) {
        reading.monotonic += by;
        reading.wall += by;
    }
};

class TimedExamServiceTest : public ::testing::Test {
protected:
    // The context does not start the exam service by itself here; init() looks for a stored
    // attempt, so it also has to run after each restart.
    TimedExamServiceTest() : app(options()) { service().init(); }

    test::TestAppContextOptions options() {
        test::TestAppContextOptions options;
        // Reads the clock at every call, so later moves by the test reach the running service.
        options.examClock = [this] { return clock.reading; };
        return options;
    }
    static TimedExamService& service() { return TimedExamService::instance(); }
    // A new process over the same folders: its monotonic clock starts over.
    void restart(std::chrono::milliseconds closedFor) {
        app.restart();
        // Both clocks are moved before init(), which compares the new reading with the stored one.
        clock.reading.monotonic = 5s;
        clock.reading.wall += closedFor;
        // Comes first because the exam service may file a paper in its own init() and then adds to
        // the wrong book.
        PracticeProgressService::instance().init();
        service().init();
    }
    void startFourQuestions() {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(service().startPaper(fourQuestionPaper(), twoSubfields()));
    }

    // Declared before `app`, because the context's clock function reads it: members are built in
    // this order and destroyed in reverse.
    FakeClock clock;
    test::TestAppContext app;
};

} // namespace

TEST_F(TimedExamServiceTest, AnswersAndFlagsSurviveARestartAndTheClockRanOnMeanwhile) {
    startFourQuestions();
    clock.advance(10min);
    service().tapOption(0, QStringLiteral("B"));
    service().tapOption(1, QStringLiteral("A"));
    service().tapOption(1, QStringLiteral("C"));
    service().setFlagged(2, true);
    clock.advance(5min);
    EXPECT_EQ(service().remaining(), 45min);

    restart(7min);
    ASSERT_TRUE(service().hasAttempt());
    // Fetched after the restart; a reference from the earlier run would not refer to this attempt.
    const TimedExamAttempt& attempt = service().attempt();
    EXPECT_EQ(attempt.answerAt(0), QStringList{QStringLiteral("B")});
    EXPECT_EQ(attempt.answerAt(1), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_TRUE(attempt.isFlagged(2));
    EXPECT_EQ(service().attemptQuestions().size(), 4);
    // The question text comes back with the attempt, though the test never set up a question bank.
    EXPECT_EQ(service().attemptQuestions().at(3).stem(), QStringLiteral("题干q4"));
    // 15 minutes answering, then 7 closed: the last 5 of the first run were not stored with a
    // change, so the time since the last change counts by the wall clock.
    EXPECT_EQ(service().remaining(), 60min - 10min - 5min - 7min);
    EXPECT_FALSE(service().takeNotice().has_value());
    // The offer to resume is handed out once in a start; the second call finds it taken.
    EXPECT_TRUE(service().takeResumeOffer());
    EXPECT_FALSE(service().takeResumeOffer());
}

TEST_F(TimedExamServiceTest, ASingleChoiceTapReplacesAndAMultipleTapToggles) {
    startFourQuestions();
    service().tapOption(0, QStringLiteral("A"));
    service().tapOption(0, QStringLiteral("B"));
    EXPECT_EQ(service().attempt().answerAt(0), QStringList{QStringLiteral("B")});
    // A and B are added and the second A removes the first, which leaves B.
    service().tapOption(1, QStringLiteral("A"));
    service().tapOption(1, QStringLiteral("B"));
    service().tapOption(1, QStringLiteral("A"));
    EXPECT_EQ(service().attempt().answerAt(1), QStringList{QStringLiteral("B")});
    // Counts questions with an answer, not taps or keys.
    EXPECT_EQ(service().attempt().answeredCount(), 2);
}

TEST_F(TimedExamServiceTest, AtZeroThePaperIsHandedInByItself) {
    startFourQuestions();
    // Collects the signal's arguments, so the test sees both how often it came and whether the
    // hand-in was automatic.
    QList<std::pair<QString, bool>> handedIn;
    QObject::connect(&service(), &TimedExamService::handedIn,
                     [&handedIn](const QString& id, bool automatic) {
                         handedIn.append({id, automatic});
                     });
    service().tapOption(0, QStringLiteral("B"));
    // One millisecond before the end nothing may happen; the next one brings the time left to
    // zero, and checkTime() reports that it handed the paper in.
    clock.advance(60min - 1ms);
    EXPECT_FALSE(service().checkTime());
    EXPECT_TRUE(service().hasAttempt());
    clock.advance(1ms);
    EXPECT_TRUE(service().checkTime());
    EXPECT_FALSE(service().hasAttempt());
    ASSERT_EQ(handedIn.size(), 1);
    EXPECT_TRUE(handedIn.at(0).second);
    ASSERT_EQ(service().history().size(), 1);
    const TimedExamSummary& summary = service().history().first();
    EXPECT_EQ(summary.id, handedIn.at(0).first);
    EXPECT_EQ(summary.elapsed, 60min);
    // Only q1 was answered, so 1 of 4 is right: 25 percent against a line of 50.
    EXPECT_EQ(summary.overall, (TimedExamTally{1, 4}));
    EXPECT_FALSE(summary.passed);
    // The stored attempt has to go once it is filed, or the next start would find it again.
    EXPECT_FALSE(app->preferences().contains(TimedExamStore::currentAttemptKey));
}

TEST_F(TimedExamServiceTest, TimeThatRanOutWhileClosedHandsThePaperInAtStart) {
    startFourQuestions();
    clock.advance(20min);
    // A is wrong for q1 and right for q3; q2 and q4 stay unanswered.
    service().tapOption(0, QStringLiteral("A"));
    service().tapOption(2, QStringLiteral("A"));

    restart(3h);
    EXPECT_FALSE(service().hasAttempt());
    // The user was not there when the time ran out, so the start leaves a message, which can be
    // taken once.
    const std::optional<QString> notice = service().takeNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_TRUE(notice->contains(QStringLiteral("自动交卷")));
    EXPECT_FALSE(service().takeNotice().has_value());
    // An attempt that was handed in at the start is not offered for resuming.
    EXPECT_FALSE(service().takeResumeOffer());
    ASSERT_EQ(service().history().size(), 1);
    // 20 minutes used and 3 hours closed are cut to the paper's 60.
    EXPECT_EQ(service().history().first().elapsed, 60min);
    EXPECT_EQ(service().history().first().overall, (TimedExamTally{1, 4}));
    // Only the answered wrong question enters the book; unanswered ones are not answers.
    EXPECT_EQ(PracticeProgressService::instance().wrongIds(), QStringList{QStringLiteral("q1")});
}

TEST_F(TimedExamServiceTest, HandingInFilesAReviewThatNeedsNeitherBankNorScopes) {
    startFourQuestions();
    // An entry from before, to show that a hand-in adds to the wrong book and does not replace it.
    PracticeProgressService::instance().addWrongIds({QStringLiteral("old")});
    service().tapOption(0, QStringLiteral("B"));
    // Half of the right answer A and C: wrong as a whole, so q2 joins the wrong book.
    service().tapOption(1, QStringLiteral("A"));
    service().tapOption(2, QStringLiteral("A"));
    service().setFlagged(3, true);
    clock.advance(25min);
    const TimedExamRecord handedIn = service().handIn();
    EXPECT_FALSE(service().hasAttempt());
    EXPECT_EQ(handedIn.summary.overall, (TimedExamTally{2, 4}));
    // 2 of 4 is exactly the line of 50 percent.
    EXPECT_TRUE(handedIn.summary.passed);
    EXPECT_EQ(handedIn.summary.elapsed, 25min);
    EXPECT_EQ(PracticeProgressService::instance().wrongIds(),
              (QStringList{QStringLiteral("old"), QStringLiteral("q2")}));

    restart(1h);
    ASSERT_EQ(service().history().size(), 1);
    EXPECT_EQ(service().history().first(), handedIn.summary);
    const std::optional<TimedExamRecord> record = service().record(handedIn.summary.id);
    ASSERT_TRUE(record && record->review);
    // Worked out again from what the review stores: the attempt, its questions and its subfields.
    // No bank or scope list is given after the restart.
    const TimedExamScore score = record->review->score();
    EXPECT_EQ(score.correctAt, (QList<bool>{true, false, true, false}));
    EXPECT_EQ(score.byType, (QList<TimedExamTypeRow>{{QuestionType::single, {1, 2}},
                                                     {QuestionType::multiple, {0, 1}},
                                                     {QuestionType::judge, {1, 1}}}));
    // q1 and q2 share the first subfield, q3 is alone in the second and the unanswered q4 belongs
    // to neither.
    EXPECT_EQ(score.bySubfield, (QList<TimedExamSubfieldRow>{{QStringLiteral("法医病理"), {1, 2}},
                                                             {QStringLiteral("法医临床"), {1, 1}},
                                                             {QStringLiteral("其他"), {0, 1}}}));
    EXPECT_TRUE(record->review->attempt.isFlagged(3));
    EXPECT_EQ(record->review->questions.at(1).explanation(), QStringLiteral("解析q2"));
}

TEST_F(TimedExamServiceTest, AHandInCutOffBeforeFilingIsFiledAtTheNextStart) {
    startFourQuestions();
    service().tapOption(0, QStringLiteral("B"));
    // A copy: handing it in leaves the running service unaware, so nothing is filed yet.
    TimedExamAttempt handedIn = service().attempt();
    clock.advance(2min);
    handedIn.handIn(clock.reading);
    // What the journal holds when the application ends after storing the hand-in.
    TimedExamStore(app->preferences()).saveCurrent(handedIn);

    restart(1min);
    EXPECT_FALSE(service().hasAttempt());
    ASSERT_EQ(service().history().size(), 1);
    EXPECT_EQ(service().history().first().id, handedIn.id());
    // The hand-in fixed the time at 2 minutes; the minute closed afterwards does not count.
    EXPECT_EQ(service().history().first().elapsed, 2min);
    // The user ended this attempt, so filing it late calls for no message, unlike a paper that ran
    // out of time.
    EXPECT_FALSE(service().takeNotice().has_value());
    EXPECT_FALSE(app->preferences().contains(TimedExamStore::currentAttemptKey));
    // The paper file serves only a running attempt and must be gone after filing.
    EXPECT_TRUE(QDir(app.dataDir() + QStringLiteral("/timed_exams"))
                    .entryList({QStringLiteral("*.paper.json")}, QDir::Files)
                    .isEmpty());
}

TEST_F(TimedExamServiceTest, PapersLeftBehindByACrashAreRemovedAtStart) {
    startFourQuestions();
    const QString running = service().attempt().id();
    const QString folder = app.dataDir() + QStringLiteral("/timed_exams/");
    // A paper whose attempt was never stored, as a kill right after saving it leaves.
    ASSERT_TRUE(QFile::copy(folder + running + QStringLiteral(".paper.json"),
                            folder + QStringLiteral("orphan.paper.json")));
    restart(0ms);
    ASSERT_TRUE(service().hasAttempt());
    // The start removes papers that do not belong to the stored attempt and must spare the one
    // that does.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.paper.json")}, QDir::Files),
              QStringList{running + QStringLiteral(".paper.json")});
    service().abandon();
    // With no stored attempt left, no paper may remain after the start.
    restart(0ms);
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.paper.json")}, QDir::Files).isEmpty());
}

TEST_F(TimedExamServiceTest, AbandoningLeavesNoRecordAndDeletingARecordRemovesIt) {
    startFourQuestions();
    // A wrong answer, which would enter the wrong book if the attempt were handed in.
    service().tapOption(1, QStringLiteral("B"));
    service().abandon();
    EXPECT_FALSE(service().hasAttempt());
    EXPECT_TRUE(service().history().isEmpty());
    EXPECT_TRUE(PracticeProgressService::instance().wrongIds().isEmpty());

    startFourQuestions();
    const QString first = service().handIn().summary.id;
    // Sets the two hand-ins a minute apart, so that the newest-first order of the history is
    // clear.
    clock.advance(1min);
    startFourQuestions();
    const QString second = service().handIn().summary.id;
    ASSERT_EQ(service().history().size(), 2);
    EXPECT_EQ(service().history().at(0).id, second);
    service().deleteRecord(second);
    // Reads the history from the folder again, which shows that the record was deleted there and
    // not only in memory.
    restart(0ms);
    ASSERT_EQ(service().history().size(), 1);
    EXPECT_EQ(service().history().first().id, first);
    EXPECT_FALSE(service().record(second).has_value());
}

TEST_F(TimedExamServiceTest, AnUnreadableRecordIsSkippedAndHidesNoOther) {
    for (int round = 0; round < 3; ++round) {
        startFourQuestions();
        clock.advance(1min);
        service().handIn();
    }
    const QString folder = app.dataDir() + QStringLiteral("/timed_exams/");
    // The history is newest first: index 1 is the middle attempt, index 2 the oldest.
    const QString damaged = service().history().at(1).id;
    const QString reviewDamaged = service().history().at(2).id;
    // Opening for writing empties the file, so only the broken start of an object remains.
    QFile summary(folder + damaged + QStringLiteral(".summary.json"));
    ASSERT_TRUE(summary.open(QIODevice::WriteOnly));
    summary.write("{\"id\":");
    summary.close();
    QFile review(folder + reviewDamaged + QStringLiteral(".review.json"));
    ASSERT_TRUE(review.open(QIODevice::WriteOnly));
    review.write("[[[[");
    review.close();

    restart(0ms);
    // A record whose summary is unreadable drops out of the history. A damaged review costs only
    // the review, so the oldest attempt stays and moves up to index 1.
    ASSERT_EQ(service().history().size(), 2);
    EXPECT_NE(service().history().at(0).id, damaged);
    EXPECT_EQ(service().history().at(1).id, reviewDamaged);
    const std::optional<TimedExamRecord> summaryOnly = service().record(reviewDamaged);
    ASSERT_TRUE(summaryOnly.has_value());
    EXPECT_FALSE(summaryOnly->review.has_value());
    EXPECT_TRUE(service().record(service().history().at(0).id)->review.has_value());
}

TEST_F(TimedExamServiceTest, TheHistoryKeepsTheLatestReviewsAndSummariesOnly) {
    const QString folder = app.dataDir() + QStringLiteral("/timed_exams");
    TimedExamFiles files(folder);
    QList<TimedExamSummary> latestFirst;
    // Two more than are kept, so there are summaries beyond the limit.
    for (int index = 0; index < TimedExamFiles::keptSummaries + 2; ++index) {
        TimedExamSummary summary;
        summary.id = QStringLiteral("a%1").arg(index);
        latestFirst.append(summary);
    }
    // The content is no valid JSON; prune() has only the file names and the given list to go by.
    const auto touch = [&folder](const QString& name) {
        QFile file(folder + u'/' + name);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    const int lastReviewed = TimedExamFiles::keptReviews - 1;
    const int lastSummarized = TimedExamFiles::keptSummaries - 1;
    // No attempt was started in this test, so the folder may not exist yet.
    ASSERT_TRUE(QDir().mkpath(folder));
    // The newest attempt and those on either side of each limit. Just past the review limit only
    // the summary survives; just past the summary limit nothing does.
    for (const int index :
         {0, lastReviewed, lastReviewed + 1, lastSummarized, lastSummarized + 1}) {
        ASSERT_TRUE(touch(QStringLiteral("a%1.summary.json").arg(index)));
        ASSERT_TRUE(touch(QStringLiteral("a%1.review.json").arg(index)));
    }
    // A review whose id is not in the list is removed as well.
    ASSERT_TRUE(touch(QStringLiteral("orphan.review.json")));
    files.prune(latestFirst);
    QStringList left = QDir(folder).entryList(QDir::Files);
    QStringList expected = {QStringLiteral("a0.review.json"),
                            QStringLiteral("a0.summary.json"),
                            QStringLiteral("a%1.review.json").arg(lastReviewed),
                            QStringLiteral("a%1.summary.json").arg(lastReviewed),
                            QStringLiteral("a%1.summary.json").arg(lastReviewed + 1),
                            QStringLiteral("a%1.summary.json").arg(lastSummarized)};
    // Sorted on both sides, so the order in which the folder is listed does not matter.
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(TimedExamServiceTest, ChoicesAreRememberedAndOutOfRangeOnesFallBack) {
    // Nothing is stored yet: the subject asked for, no subfield, 120 minutes and 60 percent.
    EXPECT_EQ(service().rememberedChoices(TrainingSubject::professional),
              (TimedExamChoices{TrainingSubject::professional, {}, 120, 60}));
    const TimedExamChoices chosen{TrainingSubject::professional, QStringLiteral("6"), 150, 75};
    service().rememberChoices(chosen);
    restart(0ms);
    // The subject given is only a default; the remembered professional choice wins over the legal
    // one asked for.
    EXPECT_EQ(service().rememberedChoices(TrainingSubject::legal), chosen);
    // Written behind the service's back and without a restart, so the choices must be read at each
    // call. Each bad value falls back alone: the duration to 120 and the percentage to 60, while
    // subject and subfield stay.
    app->preferences().setString(QStringLiteral("timed_exam_choice_duration_minutes"),
                                 QStringLiteral("45"));
    app->preferences().setString(QStringLiteral("timed_exam_choice_pass_percent"),
                                 QStringLiteral("abc"));
    EXPECT_EQ(service().rememberedChoices(TrainingSubject::legal),
              (TimedExamChoices{TrainingSubject::professional, QStringLiteral("6"), 120, 60}));
}

TEST_F(TimedExamServiceTest, AttemptIdsNeverNameAFileOutsideTheFolder) {
    // Separators, an empty id, a space and a length of 65 are refused, because ids become file
    // names such as "<id>.summary.json".
    for (const QString& id : {QStringLiteral("../x"), QStringLiteral("a/b"), QString(),
                              QStringLiteral("a b"), QString(65, u'a')}) {
        EXPECT_FALSE(TimedExamFiles::isUsableId(id)) << id.toStdString();
    }
    EXPECT_TRUE(TimedExamFiles::isUsableId(QStringLiteral("20261216150102-0a1b2c3d")));
    TimedExamFiles files(app.dataDir() + QStringLiteral("/timed_exams"));
    // Reading with such an id gives an empty optional, as a missing file would, and does not
    // throw.
    EXPECT_FALSE(files.paper(QStringLiteral("../../etc/passwd")).has_value());
    EXPECT_FALSE(files.review(QStringLiteral("../x")).has_value());
}
