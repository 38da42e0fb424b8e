/*
 * Runs the practice progress service over a real preferences file in a temporary folder and checks
 * what it holds in memory, what it writes and when it notifies. Tests get the service from
 * start(), which builds a new application context over the same folder, so a second call acts as a
 * restart and ends the life of references taken from the first. Answers reach the store during the
 * call itself, while notifications wait in the manual frame scheduler until
 * notificationsAfterFrame() flushes it. Failing writes are produced by putting a folder where the
 * store expects its file.
 */
#include "platform/preferences_store.h"
#include "services/app_context.h"
#include "services/practice_progress_service.h"
#include "support/change_counter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace veyra {
namespace {

using enum PracticeMode;
using enum TrainingSubject;
using test::ChangeCounter;

// One key for each pair of mode and subject. Tests pick keys by position, such as 0 for sequential
// legal and 3 for mockExam professional, so the order must stay.
const QStringList sessionKeys = {
    QStringLiteral("practice_session_sequential_legal"),
    QStringLiteral("practice_session_sequential_professional"),
    QStringLiteral("practice_session_mockExam_legal"),
    QStringLiteral("practice_session_mockExam_professional"),
    QStringLiteral("practice_session_wrongBook_legal"),
    QStringLiteral("practice_session_wrongBook_professional"),
};

// A context over one data folder, current while it lives; a second one over the same folder is
// the application started again.
class ProgressContext {
public:
    explicit ProgressContext(const QString& dataDir) {
        AppContextOptions options;
        options.dataDir = dataDir;
        options.documentsDir = dataDir;
        // Nothing runs until a test flushes the frames, so the state can be checked both before
        // and after a notification.
        options.frameMode = FrameScheduler::Mode::Manual;
        _context = std::make_unique<AppContext>(std::move(options));
        // instance() finds its service through the current context, so the new one has to be set
        // before code that uses it runs.
        AppContext::setCurrent(_context.get());
    }

    AppContext& context() { return *_context; }
    PreferencesStore& store() { return _context->preferences(); }
    PracticeProgressService& service() { return _context->service<PracticeProgressService>(); }

private:
    std::unique_ptr<AppContext> _context;
};

class PracticeProgressServiceTest : public ::testing::Test {
protected:
    // The service after init() on a context over the test's folder (replacing any earlier one).
    PracticeProgressService& start() {
        // The old context has to go first. Assigning alone would build the new one while the old
        // was still alive over the same folder, and destroy the old one only afterwards.
        _app.reset();
        _app = std::make_unique<ProgressContext>(_folder.path());
        _app->service().init();
        return _app->service();
    }
    // Needs start() first, since _app is null until then.
    PreferencesStore& store() { return _app->store(); }
    // Runs the pending after-frame callbacks and returns how many notifications reached `spy`.
    int notificationsAfterFrame(const ChangeCounter& counter) {
        // Taking the difference leaves out notifications that were counted before this call.
        const int before = counter.count();
        _app->context().frames().flush();
        return counter.count() - before;
    }

    // Declared before _app and so destroyed after it: the context is gone before its folder is
    // deleted.
    QTemporaryDir _folder;
    std::unique_ptr<ProgressContext> _app;
};

TEST_F(PracticeProgressServiceTest, AnEmptyStoreGivesEmptyStateAndWritesNothing) {
    PracticeProgressService& service = start();
    EXPECT_TRUE(service.wrongIds().isEmpty());
    EXPECT_EQ(service.trainingSubject(), legal);
    for (PracticeMode mode : allPracticeModes) {
        for (TrainingSubject subject : {legal, professional}) {
            EXPECT_EQ(service.session(mode, subject), PracticeSessionData{});
            EXPECT_EQ(service.resumeIndex(mode, {QStringLiteral("a")}, subject), 0);
        }
    }
    // Neither init() nor the reads above may create the file or queue a notification.
    EXPECT_FALSE(QFileInfo::exists(store().filePath()));
    EXPECT_FALSE(_app->context().frames().hasPending());
    EXPECT_EQ(&PracticeProgressService::instance(), &service);
}

TEST_F(PracticeProgressServiceTest, WrongSetFollowsTheAnswersAndTheirModes) {
    PracticeProgressService& service = start();
    struct Step {
        PracticeMode mode;
        QString id;
        bool isCorrect;
        QStringList wrongAfter;
    };
    // A wrong answer in any of the three modes appends the id unless it is already there, and only
    // a right answer in wrongBook takes it out. So q1 survives right answers in sequential and
    // mockExam, leaves in the seventh step, and comes back behind q2 in the eighth. A right answer
    // for q3, which is not in the set, changes nothing.
    const Step steps[] = {
        {sequential, "q1", false, {"q1"}},      {mockExam, "q2", false, {"q1", "q2"}},
        {sequential, "q1", true, {"q1", "q2"}}, {mockExam, "q1", true, {"q1", "q2"}},
        {wrongBook, "q1", false, {"q1", "q2"}}, {wrongBook, "q3", true, {"q1", "q2"}},
        {wrongBook, "q1", true, {"q2"}},        {sequential, "q1", false, {"q2", "q1"}},
    };
    for (const Step& step : steps) {
        service.recordAnswer(0, step.isCorrect, step.mode, step.id, {}, professional);
        EXPECT_EQ(service.wrongIds(), step.wrongAfter) << step.id.toStdString();
        // The store is compared after every step, so the write may not be put off until the frame.
        EXPECT_EQ(store().getStringList(QStringLiteral("wrong_question_ids")), step.wrongAfter);
    }
}

TEST_F(PracticeProgressServiceTest, AnsweringStoresTheSessionTextAndNotifiesAfterTheFrame) {
    PracticeProgressService& service = start();
    ChangeCounter spy(service);

    const QuestionAnswerRecord first = service.recordAnswer(
        2, true, sequential, QStringLiteral("a"), {QStringLiteral("B")}, legal);
    service.recordAnswer(3, false, sequential, QStringLiteral("b"),
                         {QStringLiteral("C"), QStringLiteral("A")}, legal);
    // A second answer to "a" replaces its record, so the stored text below has D in place of B.
    // The position is that of the latest call, 5, and selected keys keep the order given, C before
    // A.
    service.recordAnswer(5, false, sequential, QStringLiteral("a"), {QStringLiteral("D")}, legal);
    EXPECT_EQ(first, QuestionAnswerRecord(true, {QStringLiteral("B")}));
    EXPECT_EQ(spy.count(), 0);
    // Three answers give three notifications; they are not merged into one per frame.
    EXPECT_EQ(notificationsAfterFrame(spy), 3);

    EXPECT_EQ(store().getString(QStringLiteral("practice_session_sequential_legal")),
              QStringLiteral(R"({"currentIndex":5,"records":{"a":{"isCorrect":false,)"
                             R"("selectedKeys":["D"]},"b":{"isCorrect":false,)"
                             R"("selectedKeys":["C","A"]}}})"));
    // Sessions that were never used get no key, not even an empty one.
    for (const QString& key : sessionKeys.mid(1)) {
        EXPECT_FALSE(store().contains(key)) << key.toStdString();
    }

    // Saving a position writes to the store at once but notifies nobody. It also creates a session
    // that has a position and no records.
    service.saveCurrentIndex(7, sequential, legal);
    service.saveCurrentIndex(1, mockExam, professional);
    EXPECT_EQ(notificationsAfterFrame(spy), 0);
    EXPECT_EQ(service.session(sequential, legal).currentIndex, 7);
    EXPECT_EQ(store().getString(QStringLiteral("practice_session_mockExam_professional")),
              QStringLiteral(R"({"currentIndex":1,"records":{}})"));
}

TEST_F(PracticeProgressServiceTest, ResumeIndexIsTheFirstUnansweredElseTheStoredPosition) {
    PracticeProgressService& service = start();
    const QStringList ids = {"a", "b", "c"};
    service.recordAnswer(2, true, mockExam, QStringLiteral("a"), {}, legal);
    service.recordAnswer(2, true, mockExam, QStringLiteral("c"), {}, legal);
    // "a" and "c" are answered, so the first open question is "b" at index 1. The stored position
    // 2 does not matter while a question is open.
    EXPECT_EQ(service.resumeIndex(mockExam, ids, legal), 1);
    // The other subject has its own session without answers, so it starts at 0.
    EXPECT_EQ(service.resumeIndex(mockExam, ids, professional), 0);

    service.recordAnswer(2, false, mockExam, QStringLiteral("b"), {}, legal);
    // With all three answered, the stored position 2 is used.
    EXPECT_EQ(service.resumeIndex(mockExam, ids, legal), 2);
    service.saveCurrentIndex(3, mockExam, legal);
    // Position 3 is past the end of three ids and falls back to 0, while -1 below comes back
    // unchanged, so a caller has to be ready for a negative index.
    EXPECT_EQ(service.resumeIndex(mockExam, ids, legal), 0);
    service.saveCurrentIndex(-1, mockExam, legal);
    EXPECT_EQ(service.resumeIndex(mockExam, ids, legal), -1);
    EXPECT_EQ(service.resumeIndex(mockExam, {}, legal), -1) << "no lower bound here";
    service.saveCurrentIndex(0, mockExam, legal);
    EXPECT_EQ(service.resumeIndex(mockExam, {}, legal), 0);

    // A subfield list and the whole subject share the session of their mode and subject.
    EXPECT_EQ(service.session(mockExam, legal).answeredCountFor({"c", "x"}), 1);
}

TEST_F(PracticeProgressServiceTest, ResetEmptiesTheSessionRemovesItsKeyAndKeepsTheWrongSet) {
    PracticeProgressService& service = start();
    ChangeCounter spy(service);
    service.recordAnswer(4, false, mockExam, QStringLiteral("q"), {QStringLiteral("A")}, legal);
    ASSERT_TRUE(store().contains(QStringLiteral("practice_session_mockExam_legal")));
    // Uses up the answer's own notification, so that the next count belongs to the reset alone.
    notificationsAfterFrame(spy);

    service.resetSession(mockExam, legal);
    EXPECT_EQ(notificationsAfterFrame(spy), 1);
    EXPECT_FALSE(store().contains(QStringLiteral("practice_session_mockExam_legal")));
    EXPECT_EQ(service.session(mockExam, legal), PracticeSessionData{});
    // The set of wrong ids is kept apart from the sessions, so q stays although its record is
    // gone.
    EXPECT_EQ(service.wrongIds(), QStringList{QStringLiteral("q")});

    // An answer also writes other sessions that memory already holds. The reset one is still
    // there, only empty, so its removed key comes back with empty content.
    service.recordAnswer(0, true, sequential, QStringLiteral("r"), {}, professional);
    EXPECT_EQ(store().getString(QStringLiteral("practice_session_mockExam_legal")),
              QStringLiteral(R"({"currentIndex":0,"records":{}})"));
}

TEST_F(PracticeProgressServiceTest, TogglingTwiceReturnsToTheFirstSubject) {
    PracticeProgressService& service = start();
    ChangeCounter spy(service);
    service.toggleTrainingSubject();
    EXPECT_EQ(service.trainingSubject(), professional);
    EXPECT_EQ(store().getString(QStringLiteral("training_subject")),
              QStringLiteral("professional"));
    service.toggleTrainingSubject();
    EXPECT_EQ(service.trainingSubject(), legal);
    EXPECT_EQ(store().getString(QStringLiteral("training_subject")), QStringLiteral("legal"));
    // Both changes are announced, although the subject ends where it began.
    EXPECT_EQ(notificationsAfterFrame(spy), 2);
}

TEST_F(PracticeProgressServiceTest, AStateSurvivesARestart) {
    {
        PracticeProgressService& service = start();
        service.recordAnswer(1, false, sequential, QStringLiteral("a"), {QStringLiteral("A")},
                             legal);
        service.recordAnswer(2, true, wrongBook, QStringLiteral("b"), {}, professional);
        service.saveCurrentIndex(9, mockExam, professional);
        service.toggleTrainingSubject();
    }
    // These are copies, taken before start() destroys the service they come from. The block above
    // likewise ends the life of its reference to that service.
    const PracticeSessionData sequentialLegal = _app->service().session(sequential, legal);
    const PracticeSessionData wrongBookProfessional =
        _app->service().session(wrongBook, professional);

    PracticeProgressService& restarted = start();
    EXPECT_EQ(restarted.wrongIds(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(restarted.trainingSubject(), professional);
    EXPECT_EQ(restarted.session(sequential, legal), sequentialLegal);
    EXPECT_EQ(restarted.session(wrongBook, professional), wrongBookProfessional);
    EXPECT_EQ(restarted.session(mockExam, professional).currentIndex, 9);
    EXPECT_EQ(restarted.session(mockExam, legal), PracticeSessionData{});
}

TEST_F(PracticeProgressServiceTest, AnUnreadableSessionLoadsEmptyWithoutTouchingTheOthers) {
    // records has to be an object. With an array the whole session counts as unreadable, so its
    // currentIndex of 2 is dropped as well.
    const QString bad = QStringLiteral(R"({"currentIndex":2,"records":[]})");
    {
        start();
        store().setString(sessionKeys[0], bad);
        store().setString(sessionKeys[1], QStringLiteral("not json"));
        store().setString(sessionKeys[2],
                          QStringLiteral(R"({"currentIndex":4,"records":{"x":{"isCorrect":)"
                                         R"(true,"selectedKeys":["A"]}}})"));
        // A bool under a key that should hold text must also load as an empty session instead of
        // failing.
        store().setBool(sessionKeys[3], true);
        // Repeated ids are dropped on loading and the first place is kept: x, y, x becomes x, y.
        store().setStringList(QStringLiteral("wrong_question_ids"), {"x", "y", "x"});
        store().setString(QStringLiteral("training_subject"), QStringLiteral("chemistry"));
    }
    PracticeProgressService& service = start();
    EXPECT_EQ(service.session(sequential, legal), PracticeSessionData{});
    EXPECT_EQ(service.session(sequential, professional), PracticeSessionData{});
    const PracticeSessionData loaded = service.session(mockExam, legal);
    EXPECT_EQ(loaded.currentIndex, 4);
    EXPECT_EQ(loaded.records.value(QStringLiteral("x")),
              QuestionAnswerRecord(true, {QStringLiteral("A")}));
    EXPECT_EQ(service.session(mockExam, professional), PracticeSessionData{});
    EXPECT_EQ(service.wrongIds(), (QStringList{"x", "y"}));
    EXPECT_EQ(service.trainingSubject(), legal);
    EXPECT_EQ(store().getString(sessionKeys[0]), bad) << "loading rewrites nothing";

    // Loading left the unreadable text alone, but the next answer replaces it with an empty
    // session, after which the old text is gone. The session that loaded properly is written back
    // unchanged.
    service.recordAnswer(0, true, wrongBook, QStringLiteral("y"), {}, legal);
    EXPECT_EQ(store().getString(sessionKeys[0]),
              QStringLiteral(R"({"currentIndex":0,"records":{}})"));
    EXPECT_EQ(store().getString(sessionKeys[2]), loaded.toJsonText());
}

TEST_F(PracticeProgressServiceTest, AnAbsentSubjectKeepsTheCurrentOneAtInit) {
    PracticeProgressService& service = start();
    service.toggleTrainingSubject();
    // Only the stored value is removed; the service still holds professional. Calling init() again
    // on the same object must not put it back to legal.
    store().remove(QStringLiteral("training_subject"));
    service.init();
    EXPECT_EQ(service.trainingSubject(), professional);
}

TEST_F(PracticeProgressServiceTest, AFailedWriteReachesTheCallerWithoutANotification) {
    // Nothing has been written yet, so the path of the store's file is still free for a folder.
    PracticeProgressService& service = start();
    ChangeCounter spy(service);
    // A folder where the journal should be makes every write of the store fail.
    ASSERT_TRUE(QDir().mkpath(store().filePath()));
    // The exception leaves the call before a notification is queued, which is why the flush below
    // counts 0.
    EXPECT_THROW(service.recordAnswer(0, false, sequential, QStringLiteral("a"), {}, legal),
                 std::runtime_error);
    EXPECT_THROW(service.toggleTrainingSubject(), std::runtime_error);
    EXPECT_EQ(notificationsAfterFrame(spy), 0);
}

TEST_F(PracticeProgressServiceTest, AFailedWriteLeavesTheStateInMemoryAsTheStoreHasIt) {
    start().recordAnswer(0, false, wrongBook, QStringLiteral("a"), {QStringLiteral("B")}, legal);
    _app->service().recordAnswer(1, true, sequential, QStringLiteral("b"), {QStringLiteral("A")},
                                 legal);
    // Started again, the store opens its file at the next write; a folder in the file's place
    // makes that write fail.
    PracticeProgressService& service = start();
    const QString journal = store().filePath();
    // The file is moved aside, not deleted, because its content is read again at the end. The move
    // also frees the path for the folder.
    const QString keptJournal = journal + QStringLiteral(".kept");
    ASSERT_TRUE(QFile::rename(journal, keptJournal));
    ASSERT_TRUE(QDir().mkpath(journal));
    const PracticeSessionData sequentialBefore = service.session(sequential, legal);
    const PracticeSessionData wrongBookBefore = service.session(wrongBook, legal);
    const QStringList ids = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // "a" was answered in wrongBook only, so in the sequential session it is still open and comes
    // first.
    ASSERT_EQ(service.resumeIndex(sequential, ids, legal), 0);

    // A new wrong answer, an answer that replaces one, a right answer that would empty the
    // book, a session that did not exist, a position, a redo and a subject: none stays.
    EXPECT_THROW(service.recordAnswer(2, false, sequential, QStringLiteral("a"), {}, legal),
                 std::runtime_error);
    EXPECT_THROW(service.recordAnswer(1, false, sequential, QStringLiteral("b"), {}, legal),
                 std::runtime_error);
    EXPECT_THROW(service.recordAnswer(0, true, wrongBook, QStringLiteral("a"), {}, legal),
                 std::runtime_error);
    EXPECT_THROW(service.recordAnswer(0, false, mockExam, QStringLiteral("c"), {}, professional),
                 std::runtime_error);
    EXPECT_THROW(service.saveCurrentIndex(7, sequential, legal), std::runtime_error);
    EXPECT_THROW(service.resetSession(sequential, legal), std::runtime_error);
    EXPECT_THROW(service.toggleTrainingSubject(), std::runtime_error);

    EXPECT_EQ(service.session(sequential, legal), sequentialBefore);
    EXPECT_EQ(service.session(wrongBook, legal), wrongBookBefore);
    EXPECT_EQ(service.wrongIds(), QStringList{QStringLiteral("a")});
    // Had the failed answer to "a" stayed in memory, "a" and "b" would both be answered and the
    // result would be 2.
    EXPECT_EQ(service.resumeIndex(sequential, ids, legal), 0);
    EXPECT_TRUE(service.session(mockExam, professional).records.isEmpty());
    EXPECT_EQ(service.trainingSubject(), legal);

    // What memory holds is what a restart reads.
    ASSERT_TRUE(QDir(journal).removeRecursively());
    // The folder has to be gone by now, since QFile::rename does not replace something that
    // already has the target name.
    ASSERT_TRUE(QFile::rename(keptJournal, journal));
    PracticeProgressService& restarted = start();
    // A new service reads the restored file, so these checks compare the state kept in memory with
    // what was really stored.
    EXPECT_EQ(restarted.session(sequential, legal), sequentialBefore);
    EXPECT_EQ(restarted.session(wrongBook, legal), wrongBookBefore);
    EXPECT_EQ(restarted.wrongIds(), QStringList{QStringLiteral("a")});
}

} // namespace
} // namespace veyra
