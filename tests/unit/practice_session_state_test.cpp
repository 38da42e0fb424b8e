/*
 * Drives the state behind a practice page through taps, jumps, redo and close, and checks both
 * what it shows and what the progress service keeps. An answer goes from the state into the
 * service's session for that mode and subject, then starts a delayed advance, or asks for the
 * completion on the last question. Records made before a state is opened decide where it starts,
 * so the tests set up the service first. The delay is a real timer that needs the event loop, so
 * nothing advances until a test runs it. The last two tests call static helpers and need no app
 * context.
 */
#include "platform/preferences_store.h"
#include "services/practice_progress_service.h"
#include "services/practice_session_state.h"
#include "support/test_app_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace veyra {
namespace {

using enum PracticeMode;
using enum TrainingSubject;
using namespace std::chrono_literals;

// The letter before the dot is what the state reports as the key: tapping the first option selects
// "A", not the whole text.
const QStringList fourOptions = {QStringLiteral("A. 甲"), QStringLiteral("B. 乙"),
                                 QStringLiteral("C. 丙"), QStringLiteral("D. 丁")};

// The correct answers are given as whole option texts, not as letters. The subject is fixed to
// legal, so sessions must be asked for with legal to find the answers to these questions.
Question question(const QString& id, QuestionType type, const QStringList& correct,
                  const QStringList& options = fourOptions) {
    return Question(id, legal, type, QStringLiteral("16"), 1, QStringLiteral("题干 ") + id, options,
                    correct, QStringLiteral("暂无解析"), 1, 0, 0, 0, 0);
}

// With the default answer, tapping option 1 is right and tapping 0, 2 or 3 is wrong.
Question single(const QString& id, const QString& correct = QStringLiteral("B. 乙")) {
    return question(id, QuestionType::single, {correct});
}

// Single-choice questions q0, q1, … with B correct.
QuestionList singles(int count) {
    QList<Question> questions;
    for (int index = 0; index < count; ++index) {
        questions.append(single(QStringLiteral("q%1").arg(index)));
    }
    return QuestionList(questions);
}

// Counts the emissions of a signal while it lives; the last arguments are kept.
template <class Signal> class Emissions {
public:
    Emissions(PracticeSessionState* state, Signal signal) {
        // Takes a signal with any number of arguments. The fold assigns them from left to right,
        // so the last one remains; a signal without arguments leaves _last invalid.
        _connection = QObject::connect(state, signal, [this](auto... arguments) {
            ++_count;
            ((_last = QVariant::fromValue(arguments)), ...);
        });
    }
    // The connected lambda holds a pointer to this object, so the connection must end with it. The
    // tests declare the state first, so the state outlives its counters.
    ~Emissions() { QObject::disconnect(_connection); }
    // A copy would share the connection while the lambda kept counting into the first object, and
    // whichever died first would disconnect both.
    Emissions(const Emissions&) = delete;
    Emissions& operator=(const Emissions&) = delete;

    int count() const { return _count; }
    QVariant last() const { return _last; }

private:
    int _count = 0;
    QVariant _last;
    QMetaObject::Connection _connection;
};

// Runs the event loop until `condition` holds or `timeout` passes.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
    QElapsedTimer clock;
    clock.start();
    // Tested before any event is handled, so a condition that already holds returns at once
    // without letting a timer fire.
    while (!condition()) {
        if (clock.elapsed() > timeout.count()) {
            return false;
        }
        // Returns as soon as no event is pending, even before the 5 ms are up; the sleep below
        // keeps the loop from using a whole core while it waits for a timer.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop until a timer of `duration`, started now, has fired. Timers fire in the
// order they fall due, so any timer of that length or shorter started before now has had its
// turn by then.
bool letEarlierTimersFire(std::chrono::milliseconds duration) {
    QTimer probe;
    probe.setSingleShot(true);
    // A coarse timer, the default, may fire up to 5% early, which could put the probe ahead of the
    // very timers it has to follow.
    probe.setTimerType(Qt::PreciseTimer);
    bool fired = false;
    QObject::connect(&probe, &QTimer::timeout, [&fired] { fired = true; });
    probe.start(duration);
    // False here means that the probe itself did not fire within the five seconds of waitUntil, so
    // callers assert on it.
    return waitUntil([&fired] { return fired; });
}

class PracticeSessionStateTest : public ::testing::Test {
protected:
    // Short so that the tests that wait stay quick. The checks made right after an answer do not
    // depend on its length, since they run before the event loop does.
    static constexpr auto advance = 40ms;

    // The context is built before the body runs, so the service is initialised inside it.
    PracticeSessionStateTest() : _context(options()) { progress().init(); }

    // Static because it runs while the context member is still being built.
    static test::TestAppContextOptions options() {
        test::TestAppContextOptions options;
        options.limits.practiceAdvance = advance;
        return options;
    }

    PracticeProgressService& progress() { return PracticeProgressService::instance(); }

    // Creating a state does not restore it; that is a separate call, made here for every test.
    // Anything a test wants to be found again must therefore be recorded before it calls this.
    std::unique_ptr<PracticeSessionState> open(QuestionList questions,
                                               PracticeMode mode = sequential) {
        auto state = std::make_unique<PracticeSessionState>(mode, legal, std::move(questions));
        state->restoreSession();
        return state;
    }

    // Records through the service, past the state, as an earlier run would have left it. The
    // verdict is taken as given and not judged from the keys: a wrong answer made this way still
    // carries the key B unless the test passes others.
    void answer(const QString& id, bool correct, int index = 0, PracticeMode mode = sequential,
                const QStringList& keys = {QStringLiteral("B")}) {
        progress().recordAnswer(index, correct, mode, id, keys, legal);
    }

    // The states are held in the test bodies, so they are gone before this context is torn down.
    test::TestAppContext _context;
};

TEST_F(PracticeSessionStateTest, RestoresAtTheFirstUnansweredQuestionElseAtTheSavedPosition) {
    struct Case {
        const char* name;
        int answeredFromStart; // the first n of the 8 questions answered
        std::optional<int> savedIndex;
        int expected;
    };
    // The first unanswered question wins, so five answers lead to index 5. Only with all eight
    // answered does the saved index count, and then only from 0 to 7: 2 is used, while 8 and -3
    // both fall back to 0.
    const Case cases[] = {
        {"nothing answered", 0, std::nullopt, 0},     {"first five answered", 5, std::nullopt, 5},
        {"all answered, saved inside", 8, 2, 2},      {"all answered, saved past the end", 8, 8, 0},
        {"all answered, saved below zero", 8, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one service, so without this the answers of one case would move the
        // start of the next.
        progress().resetSession(sequential, legal);
        for (int index = 0; index < c.answeredFromStart; ++index) {
            // Questions at even positions are right and the others wrong, from which the expected
            // verdict below is worked out.
            answer(QStringLiteral("q%1").arg(index), index % 2 == 0, index);
        }
        if (c.savedIndex) {
            // Saved after the answers because recording an answer also keeps its index as the
            // position.
            progress().saveCurrentIndex(*c.savedIndex, sequential, legal);
        }
        const auto state = open(singles(8));
        EXPECT_TRUE(state->isRestored());
        EXPECT_EQ(state->currentIndex(), c.expected);
        // The verdict comes back only on a question that has a record: index 2 of eight answered
        // shows "right", while index 5 after five answers is new and shows none.
        const bool answered = c.expected < c.answeredFromStart;
        EXPECT_EQ(state->isSubmitted(), answered);
        EXPECT_EQ(state->lastAnswerCorrect(),
                  answered ? std::optional<bool>(c.expected % 2 == 0) : std::nullopt);
        // Showing an old answer again must not start the delay, or the page would move on by
        // itself.
        EXPECT_FALSE(state->isAutoNextPending());
    }
}

TEST_F(PracticeSessionStateTest, AnEmptyListRestoresNothing) {
    const auto state = open(QuestionList());
    EXPECT_FALSE(state->isRestored());
    // With no question to act on, each of these calls must do nothing rather than index into the
    // empty list.
    state->tapOption(0);
    state->goNext();
    state->stepBy(1);
    EXPECT_EQ(state->counts(), PracticeCounts{});
}

TEST_F(PracticeSessionStateTest, ASingleAnswerIsJudgedOnTheFirstTapAndAdvancesAfterTheDelay) {
    const auto state = open(singles(3));
    Emissions shown(state.get(), &PracticeSessionState::questionShown);
    state->tapOption(0); // A, wrong

    EXPECT_TRUE(state->isSubmitted());
    EXPECT_EQ(state->lastAnswerCorrect(), false);
    EXPECT_EQ(state->selectedKeys(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(progress().session(sequential, legal).records.value(QStringLiteral("q0")),
              QuestionAnswerRecord(false, {QStringLiteral("A")}));
    EXPECT_EQ(progress().wrongIds(), QStringList{QStringLiteral("q0")});
    EXPECT_TRUE(state->isAutoNextPending());
    EXPECT_TRUE(state->hasAutoNextTimer());
    EXPECT_FALSE(state->isNextEnabled()) << "the next button waits for the advance";
    EXPECT_EQ(state->currentIndex(), 0);

    // The first point where the event loop runs, and so the first at which the advance can happen.
    // The index was still 0 just above.
    ASSERT_TRUE(waitUntil([&] { return state->currentIndex() == 1; }));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_FALSE(state->isAutoNextPending());
    EXPECT_FALSE(state->isSubmitted());
    EXPECT_TRUE(state->selectedKeys().isEmpty());
    EXPECT_EQ(progress().session(sequential, legal).currentIndex, 1) << "the position is saved";

    // Tapping another option of an answered single question replaces its answer.
    state->jumpTo(0);
    // The key comes back from the record, as the selection was emptied when question 1 was shown.
    EXPECT_EQ(state->selectedKeys(), QStringList{QStringLiteral("A")});
    state->tapOption(1);
    EXPECT_EQ(state->lastAnswerCorrect(), true);
    EXPECT_EQ(progress().session(sequential, legal).records.value(QStringLiteral("q0")),
              QuestionAnswerRecord(true, {QStringLiteral("B")}));
    EXPECT_EQ(progress().session(sequential, legal).records.size(), 1);
    EXPECT_EQ(progress().wrongIds(), QStringList{QStringLiteral("q0")})
        << "a right answer in sequential practice leaves the wrong-question book alone";
}

TEST_F(PracticeSessionStateTest, MultipleAnswersKeepTheSelectionOrderAndAreJudgedAsSets) {
    const QStringList abc = {fourOptions[0], fourOptions[1], fourOptions[2]};
    // The second question is needed so that m0 is not the last one: an answer to the last question
    // asks for the completion and starts no advance.
    const auto state =
        open(QuestionList({question(QStringLiteral("m0"), QuestionType::multiple, abc),
                           single(QStringLiteral("s1"))}));
    EXPECT_TRUE(state->showsConfirm());
    EXPECT_EQ(state->confirmText(), QStringLiteral("确认答案"));
    EXPECT_FALSE(state->isConfirmEnabled());
    state->submitAnswer();
    EXPECT_FALSE(state->isSubmitted()) << "nothing is submitted without a key";

    state->tapOption(2); // C
    state->tapOption(0); // A
    EXPECT_FALSE(state->isSubmitted());
    EXPECT_TRUE(state->isOptionSelected(0));
    EXPECT_FALSE(state->isOptionSelected(1));
    EXPECT_TRUE(state->isConfirmEnabled());
    state->submitAnswer();
    // Wrong because B is missing: part of the correct set earns nothing. The record keeps the
    // order of the taps, C then A, while the letters for display are sorted.
    EXPECT_EQ(state->lastAnswerCorrect(), false);
    EXPECT_EQ(progress().session(sequential, legal).records.value(QStringLiteral("m0")),
              QuestionAnswerRecord(false, {QStringLiteral("C"), QStringLiteral("A")}));
    EXPECT_EQ(state->selectedLetters(), QStringLiteral("AC"));
    EXPECT_EQ(state->correctLetters(), QStringLiteral("ABC"));

    // Pressed within the advance, "确认修改" changes nothing.
    EXPECT_TRUE(state->showsConfirm());
    EXPECT_EQ(state->confirmText(), QStringLiteral("确认修改"));
    EXPECT_TRUE(state->isConfirmEnabled());
    // Cancelling an advance raises this number, so finding it unchanged shows that the second
    // press left the running advance alone instead of restarting it.
    const quint64 generation = state->autoNextGeneration();
    state->submitAnswer();
    EXPECT_TRUE(state->isAutoNextPending());
    EXPECT_EQ(state->autoNextGeneration(), generation);

    // A tap on the answered question withdraws the verdict until it is confirmed again.
    state->tapOption(1); // B
    EXPECT_FALSE(state->isAutoNextPending());
    EXPECT_FALSE(state->hasAutoNextTimer());
    EXPECT_FALSE(state->isSubmitted());
    EXPECT_EQ(state->lastAnswerCorrect(), std::nullopt);
    EXPECT_EQ(state->confirmText(), QStringLiteral("确认答案"));
    EXPECT_EQ(state->counts().answered, 1) << "the earlier answer stays recorded until then";
    // The keys are now C, A, B in order of tapping. That is right because only the set is compared
    // with A, B, C, and it replaces the earlier record.
    state->submitAnswer();
    EXPECT_EQ(state->lastAnswerCorrect(), true);
    EXPECT_EQ(progress().session(sequential, legal).records.value(QStringLiteral("m0")),
              QuestionAnswerRecord(
                  true, {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(state->counts().correct, 1);

    // Untoggling every key of an answered question hides the confirm button's reason to exist
    // only while unanswered: it shows, disabled.
    state->tapOption(0);
    state->tapOption(1);
    state->tapOption(2);
    EXPECT_TRUE(state->selectedKeys().isEmpty());
    EXPECT_TRUE(state->showsConfirm());
    EXPECT_FALSE(state->isConfirmEnabled());
}

TEST_F(PracticeSessionStateTest, AnsweredMultipleShownAgainOffersToConfirmTheChange) {
    // Answering both leaves no unanswered question to start at, and the later answer leaves the
    // position at 1. The jump below is what brings m0 back.
    answer(QStringLiteral("m0"), true, 0, sequential, {QStringLiteral("A")});
    answer(QStringLiteral("s1"), true, 1);
    // An indefinite question gets the confirm button as a multiple one does, even with a single
    // correct option.
    const auto state = open(
        QuestionList({question(QStringLiteral("m0"), QuestionType::indefinite, {fourOptions[0]}),
                      single(QStringLiteral("s1"))}));
    progress().saveCurrentIndex(0, sequential, legal);
    state->jumpTo(0);
    EXPECT_TRUE(state->isSubmitted());
    EXPECT_TRUE(state->showsConfirm());
    EXPECT_EQ(state->confirmText(), QStringLiteral("确认修改"));
    EXPECT_TRUE(state->isNextEnabled());
    // Without an advance pending it records again and moves on as any answer does.
    state->submitAnswer();
    EXPECT_TRUE(state->isAutoNextPending());
    ASSERT_TRUE(waitUntil([&] { return state->currentIndex() == 1; }));
}

TEST_F(PracticeSessionStateTest, TheLastAnswerAsksForTheCompletionInsteadOfAdvancing) {
    const auto state = open(singles(2));
    Emissions completion(state.get(), &PracticeSessionState::completionRequested);
    state->jumpTo(1);
    EXPECT_TRUE(state->isLastQuestion());
    EXPECT_EQ(state->nextText(), QStringLiteral("完成"));
    state->tapOption(1);
    // Checked without running the event loop: the request is made during the tap, not after the
    // advance delay.
    EXPECT_EQ(completion.count(), 1);
    EXPECT_FALSE(state->isAutoNextPending());
    EXPECT_FALSE(state->hasAutoNextTimer());
    EXPECT_TRUE(state->isNextEnabled());
    // Next on the last question asks again and stays where it is, so the index is still 1 below.
    state->goNext();
    EXPECT_EQ(completion.count(), 2);
    EXPECT_EQ(state->currentIndex(), 1);

    state->jumpTo(0);
    EXPECT_EQ(state->nextText(), QStringLiteral("下一题"));
}

TEST_F(PracticeSessionStateTest, EveryCancelPointStopsThePendingAdvance) {
    struct Case {
        const char* name;
        std::function<void(PracticeSessionState&)> cancel;
        int expectedIndex;
    };
    // The expected index is the result of the action itself: next and key step go to 1 at once and
    // jump goes to 3, while the others stay on or return to question 0. An advance that slipped
    // through would add one more move.
    const Case cases[] = {
        {"option tap", [](PracticeSessionState& s) { s.tapOption(2); }, 0},
        {"next", [](PracticeSessionState& s) { s.goNext(); }, 1},
        {"jump", [](PracticeSessionState& s) { s.jumpTo(3); }, 3},
        {"key step", [](PracticeSessionState& s) { s.stepBy(1); }, 1},
        {"redo", [](PracticeSessionState& s) { s.redo(); }, 0},
        {"close", [](PracticeSessionState& s) { s.close(); }, 0},
    };
    // The first question is multiple because a tap on it only changes the selection. On a
    // single-choice question the tap would record a new answer and start a new advance, and the
    // option tap case could not find it cancelled.
    QList<Question> questions = {
        question(QStringLiteral("m0"), QuestionType::multiple, {fourOptions[0], fourOptions[1]})};
    for (int index = 1; index < 5; ++index) {
        questions.append(single(QStringLiteral("q%1").arg(index)));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with m0 unanswered; the answer left by the case before would otherwise
        // make the state open further on.
        progress().resetSession(sequential, legal);
        const auto state = open(QuestionList(questions));
        state->tapOption(0);
        state->tapOption(1);
        state->submitAnswer();
        ASSERT_TRUE(state->isAutoNextPending());
        const quint64 generation = state->autoNextGeneration();

        c.cancel(*state);
        EXPECT_GT(state->autoNextGeneration(), generation);
        EXPECT_FALSE(state->isAutoNextPending());
        EXPECT_FALSE(state->hasAutoNextTimer());
        EXPECT_EQ(state->currentIndex(), c.expectedIndex);
        // Read after the action, since next and jump save a position of their own; only a change
        // after this point would come from a late advance.
        const int saved = progress().session(sequential, legal).currentIndex;
        // The probe starts after the cancelled advance did and has the same length, so the advance
        // would have fallen due by the time it fires.
        ASSERT_TRUE(letEarlierTimersFire(advance));
        EXPECT_EQ(state->currentIndex(), c.expectedIndex) << "no late advance moved the page";
        EXPECT_EQ(progress().session(sequential, legal).currentIndex, saved)
            << "no late advance saved a position";
    }
}

TEST_F(PracticeSessionStateTest, AClosedStateNeitherMovesNorRecords) {
    const auto state = open(singles(3));
    // A right answer with the advance pending, so closing has something to stop and the later
    // wrong tap would show if it were recorded.
    state->tapOption(1);
    state->close();
    EXPECT_FALSE(state->isOpen());
    EXPECT_FALSE(state->hasAutoNextTimer());
    state->tapOption(0);
    state->goNext();
    state->jumpTo(2);
    state->submitAnswer();
    // Nothing, as opposed to an empty list, means that no redo took place.
    EXPECT_FALSE(state->redo().has_value());
    ASSERT_TRUE(letEarlierTimersFire(advance));
    EXPECT_EQ(state->currentIndex(), 0);
    EXPECT_EQ(progress().session(sequential, legal).records.value(QStringLiteral("q0")),
              QuestionAnswerRecord(true, {QStringLiteral("B")}));
}

TEST_F(PracticeSessionStateTest, CountsCoverTheWholeListInItsModesSession) {
    // 8 questions, 4 answered (3 right), plus records of other questions that do not count.
    for (int index = 0; index < 4; ++index) {
        // Only q2 is wrong, which gives 3 right out of 8, or 37.5; the unanswered questions count
        // in the total.
        answer(QStringLiteral("q%1").arg(index), index != 2, index);
    }
    // Two records that must stay out: "elsewhere" belongs to no listed question, and q5 is listed
    // but was answered in the mock exam, not in this session.
    answer(QStringLiteral("elsewhere"), true, 0);
    answer(QStringLiteral("q5"), true, 5, mockExam);
    const auto state = open(singles(8));
    const PracticeCounts counts = state->counts();
    EXPECT_EQ(counts.total, 8);
    EXPECT_EQ(counts.answered, 4);
    EXPECT_EQ(counts.correct, 3);
    EXPECT_EQ(counts.wrong, 1);
    EXPECT_EQ(counts.unanswered, 4);
    EXPECT_EQ(counts.accuracyText(), QStringLiteral("37.5"));

    // A question listed twice counts once, whichever side is walked.
    const QList<Question> twice = {single(QStringLiteral("q0")), single(QStringLiteral("q0")),
                                   single(QStringLiteral("q2"))};
    // q0 is right and counts once, q2 is wrong, so 2 are answered. The total follows the three
    // entries, which leaves 1 unanswered although both ids have records.
    const auto repeated = open(QuestionList(twice));
    EXPECT_EQ(repeated->counts().answered, 2);
    EXPECT_EQ(repeated->counts().correct, 1);
    EXPECT_EQ(repeated->counts().unanswered, 1);
    // One listed question against five records, where the list of eight above was longer than the
    // records; the counts must not depend on which of the two is shorter.
    const auto small = open(QuestionList({single(QStringLiteral("q1"))}));
    EXPECT_EQ(small->counts().correct, 1);
    EXPECT_EQ(small->counts().accuracyText(), QStringLiteral("100.0"));
}

TEST_F(PracticeSessionStateTest, CellStatesFollowTheRecordsAndTheShownQuestion) {
    answer(QStringLiteral("right"), true);
    answer(QStringLiteral("wrong"), false);
    const PracticeSessionData session = progress().session(sequential, legal);
    using enum AnswerCellState;
    // A record decides the cell before anything else, so an answered question keeps its verdict
    // even while it is shown. Only a question without a record appears as current.
    EXPECT_EQ(PracticeSessionState::cellState(session, QStringLiteral("right"), false), correct);
    EXPECT_EQ(PracticeSessionState::cellState(session, QStringLiteral("right"), true), correct);
    EXPECT_EQ(PracticeSessionState::cellState(session, QStringLiteral("wrong"), true), wrong);
    EXPECT_EQ(PracticeSessionState::cellState(session, QStringLiteral("new"), true), current);
    EXPECT_EQ(PracticeSessionState::cellState(session, QStringLiteral("new"), false), unanswered);
}

TEST_F(PracticeSessionStateTest, RedoEmptiesTheSessionButKeepsTheWrongQuestionBook) {
    const auto state = open(singles(3), mockExam);
    // Option A is wrong, so the tap also puts q0 in the wrong-question book, which the redo below
    // must not clear.
    state->tapOption(0);
    ASSERT_TRUE(state->isAutoNextPending());
    // The bank of this context is empty, so there is no new paper to go to.
    const std::optional<QuestionList> next = state->redo();
    // An empty list says that the session was emptied but there is no other paper to show. A redo
    // that failed gives nothing at all.
    ASSERT_TRUE(next.has_value());
    EXPECT_TRUE(next->isEmpty());
    EXPECT_FALSE(state->isAutoNextPending());
    EXPECT_TRUE(progress().session(mockExam, legal).records.isEmpty());
    EXPECT_EQ(progress().wrongIds(), QStringList{QStringLiteral("q0")});
    EXPECT_FALSE(state->isSubmitted()) << "the page that stays shows the emptied session";
    EXPECT_EQ(state->counts().answered, 0);
}

TEST_F(PracticeSessionStateTest, ProgressThatCannotBeStoredIsReportedAndNothingPretendsOtherwise) {
    const auto state = open(singles(3));
    // A folder where the journal should be makes every write fail.
    ASSERT_TRUE(QDir().mkpath(AppContext::current().preferences().filePath()));
    // Attached after opening, so only the signals from the tap onwards are counted.
    Emissions failures(state.get(), &PracticeSessionState::storageFailed);
    Emissions changes(state.get(), &PracticeSessionState::changed);
    // C is wrong, so an answer that was stored would bring a verdict, an entry in the
    // wrong-question book and a pending advance. With the write failing none of these may appear,
    // though the tapped option stays selected so that the user can try again.
    state->tapOption(2);
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.last().toString(), QStringLiteral("作答未能保存，请重试"));
    EXPECT_GE(changes.count(), 1) << "the page shows the tapped option";
    EXPECT_FALSE(state->isSubmitted());
    EXPECT_EQ(state->lastAnswerCorrect(), std::nullopt);
    EXPECT_FALSE(state->isAutoNextPending());
    EXPECT_FALSE(state->hasAutoNextTimer());
    EXPECT_EQ(state->selectedKeys(), QStringList{QStringLiteral("C")});
    EXPECT_EQ(state->counts().answered, 0) << "the counts agree with the unanswered question";
    EXPECT_EQ(state->counts().wrong, 0);
    EXPECT_TRUE(progress().wrongIds().isEmpty());
    // q0 still has no record, so practice would resume there.
    EXPECT_EQ(progress().resumeIndex(sequential, state->paperIds(), legal), 0);

    // Moving on still shows the next question; only its position is not kept.
    state->jumpTo(1);
    EXPECT_EQ(state->currentIndex(), 1);
    // The second failure comes from saving the position, and its message differs from that of the
    // lost answer.
    EXPECT_EQ(failures.count(), 2);
    EXPECT_EQ(failures.last().toString(), QStringLiteral("答题进度未能保存"));
}

TEST_F(PracticeSessionStateTest, ARedoThatCannotBeStoredKeepsTheVerdictAndTheCounts) {
    // Stored while the file can still be written, so there is a session for the failed redo to
    // keep.
    answer(QStringLiteral("q0"), true, 0);
    answer(QStringLiteral("q1"), false, 1);
    // Started again, the store opens its file at the next write; a folder in the file's place
    // makes that write fail.
    _context.restart();
    // The restart gives a new context, so the service is initialised again before the two answers
    // can be found in it.
    progress().init();
    const QString journal = _context->preferences().filePath();
    // The file is moved aside first because a folder cannot take its name while it is there.
    ASSERT_TRUE(QFile::rename(journal, journal + QStringLiteral(".kept")));
    ASSERT_TRUE(QDir().mkpath(journal));
    const auto state = open(singles(2));
    // Both questions are answered, so the start is the saved position, 1, left by the second
    // answer. That this holds also shows the records survived the restart.
    ASSERT_EQ(state->currentIndex(), 1);
    ASSERT_TRUE(state->isSubmitted());
    Emissions failures(state.get(), &PracticeSessionState::storageFailed);

    // The redo has to be stored before it takes effect. When the write fails, the verdict on q1,
    // the counts and both records stay as they were.
    EXPECT_FALSE(state->redo().has_value());
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.last().toString(), QStringLiteral("未能重新开始，请重试"));
    EXPECT_TRUE(state->isSubmitted());
    EXPECT_EQ(state->lastAnswerCorrect(), false);
    EXPECT_EQ(state->counts().answered, 2);
    EXPECT_EQ(state->counts().correct, 1);
    EXPECT_EQ(progress().session(sequential, legal).records.size(), 2);
}

TEST(PracticeSessionStateKeys, LettersAndDigitsPickOptions) {
    // Each set tests one way of telling true from false: the usual letters, other letters, the
    // order swapped, and no letters at all.
    const QStringList judgeDefault = {QStringLiteral("A. √"), QStringLiteral("B. ×")};
    const QStringList judgeCD = {QStringLiteral("C. 对"), QStringLiteral("D. 错")};
    const QStringList judgeReversed = {QStringLiteral("A. ×"), QStringLiteral("B. √")};
    const QStringList judgeBare = {QStringLiteral("错误"), QStringLiteral("正确")};
    const QStringList bare = {QStringLiteral("红色 液体"), QStringLiteral("蓝色"),
                              QStringLiteral("A型")};
    struct Case {
        const char* name;
        QStringList options;
        QuestionType type;
        QChar key;
        std::optional<int> expected;
    };
    using enum QuestionType;
    // Digits count from one, so 4 picks index 3, and a key past the last option picks nothing. For
    // judge questions A and 1 mean true and B and 2 mean false wherever those stand: with the
    // options reversed, A picks index 1 although option 0 carries the letter A. Letters that have
    // no such meaning, like D, are matched to the options' own. Options without a letter and a dot
    // go by place, so the leading A of the third bare option is not taken as its key.
    const Case cases[] = {
        {"letter", fourOptions, single, u'C', 2},
        {"lower-case letter", fourOptions, multiple, u'a', 0},
        {"digit", fourOptions, indefinite, u'4', 3},
        {"letter beyond the options", fourOptions, single, u'E', std::nullopt},
        {"digit beyond the options", fourOptions, single, u'9', std::nullopt},
        {"not a key", fourOptions, single, u'0', std::nullopt},
        {"judge 1 is true", judgeDefault, QuestionType::judge, u'1', 0},
        {"judge B is false", judgeDefault, QuestionType::judge, u'b', 1},
        {"judge A is true whatever the letters", judgeCD, QuestionType::judge, u'A', 0},
        {"judge 2 is false", judgeCD, QuestionType::judge, u'2', 1},
        {"judge keeps its own letters", judgeCD, QuestionType::judge, u'D', 1},
        {"judge true listed second", judgeReversed, QuestionType::judge, u'A', 1},
        {"judge false listed first", judgeReversed, QuestionType::judge, u'2', 0},
        {"judge bare texts", judgeBare, QuestionType::judge, u'1', 1},
        {"bare options by place", bare, single, u'B', 1},
        {"bare option whose word is the letter's", bare, single, u'3', 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PracticeSessionState::optionForKey(c.options, c.type, c.key), c.expected);
    }
}

TEST(PracticeSessionStateTexts, KeysShowSortedAndJoined) {
    // Records keep the keys in the order of selection, so the sorting has to happen here, for
    // display.
    EXPECT_EQ(PracticeSessionState::lettersFromKeys({QStringLiteral("C"), QStringLiteral("A")}),
              QStringLiteral("AC"));
    // A key that is no letter passes through unchanged.
    EXPECT_EQ(PracticeSessionState::lettersFromKeys({QStringLiteral("✕")}), QStringLiteral("✕"));
    // No keys give an empty text; Qt compares null and empty strings as equal, so either would
    // pass.
    EXPECT_EQ(PracticeSessionState::lettersFromKeys({}), QString());
}

} // namespace
} // namespace veyra
