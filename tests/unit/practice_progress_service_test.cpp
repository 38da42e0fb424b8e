/*
 * Drives PracticeProgressService through its public calls and checks the results in memory, in the
 * text the preferences store holds, and after a restart. The fixture owns one temporary folder;
 * start() builds a fresh application context over it, so state passes from one run to the next
 * through the stored file alone. The service dates things by the fixture's _nowMs, and its
 * notifications wait until notificationsAfterFrame flushes the frame queue. Two more fixture
 * methods make the store's writes fail and work again, to show that a failed call leaves memory
 * and store in agreement. A service reference is good until the next start().
 */
#include "models/stored_json.h"
#include "platform/preferences_store.h"
#include "services/app_context.h"
#include "services/practice_progress_service.h"
#include "support/change_counter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace veyra {
namespace {

using enum PracticeMode;
using enum TrainingSubject;
using test::ChangeCounter;

// Tests address these by position: 0 and 1 are sequential, 2 and 3 mockExam, 4 and 5 wrongBook,
// legal before professional in each pair. The flagged sessions have keys of their own that are
// deliberately absent here, and search sessions have none.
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
    // Manual frame mode holds the after-frame callbacks back until a test calls flush(), so a test
    // can look at the moment between a change and its notification. Making the context current is
    // what lets PracticeProgressService::instance() find this context's service.
    ProgressContext(const QString& dataDir, std::function<ExamClockReading()> clock) {
        AppContextOptions options;
        options.dataDir = dataDir;
        options.documentsDir = dataDir;
        options.frameMode = FrameScheduler::Mode::Manual;
        options.examClock = std::move(clock);
        _context = std::make_unique<AppContext>(std::move(options));
        AppContext::setCurrent(_context.get());
    }

    AppContext& context() { return *_context; }
    PreferencesStore& store() { return _context->preferences(); }
    PracticeProgressService& service() { return _context->service<PracticeProgressService>(); }

private:
    std::unique_ptr<AppContext> _context;
};

// Each test gets its own folder and starts with no context; nothing but the folder, the clock
// value and the kept path outlives a call to start().
class PracticeProgressServiceTest : public ::testing::Test {
protected:
    // The service after init() on a context over the test's folder (replacing any earlier one).
    PracticeProgressService& start() {
        // The old context must go before the new one is built. Without this line the new one would
        // be constructed while the old still lived, and two stores would work over one folder at
        // the same time. It also ends every service and store reference handed out before.
        _app.reset();
        // The clock reads _nowMs at each call and not once at construction, so a test moves time
        // by assigning the member, even in the middle of a run. The first part of the reading
        // stays at zero; only the wall time moves.
        _app = std::make_unique<ProgressContext>(_folder.path(), [this] {
            return ExamClockReading{std::chrono::milliseconds(0), stored_json::wallTimeAt(_nowMs)};
        });
        // init() loads what the store holds, so the caller receives a service that already
        // reflects the earlier run.
        _app->service().init();
        return _app->service();
    }
    // Makes every later write of the store fail, keeping what it holds: started again, the store
    // opens its file at the next write, and a folder in the file's place makes that write fail.
    // Returns the service over what the store held.
    PracticeProgressService& startWithFailingWrites() {
        // The order matters: the service has to load from the real file first, and the file has to
        // be swapped before the store's first write of this run opens it.
        PracticeProgressService& service = start();
        const QString journal = store().filePath();
        // Remembered in the fixture because restartWithWorkingWrites needs the same path to put
        // the file back.
        _keptJournal = journal + QStringLiteral(".kept");
        EXPECT_TRUE(QFile::rename(journal, _keptJournal));
        EXPECT_TRUE(QDir().mkpath(journal));
        return service;
    }
    // Ends startWithFailingWrites: the journal is back and the service restarted over it.
    PracticeProgressService& restartWithWorkingWrites() {
        // The path comes from the context that is still alive; start() replaces that context only
        // at the end.
        const QString journal = store().filePath();
        // The folder has to be gone before the rename, since QFile::rename does not overwrite and
        // returns false when the target name exists.
        EXPECT_TRUE(QDir(journal).removeRecursively());
        EXPECT_TRUE(QFile::rename(_keptJournal, journal));
        return start();
    }
    PreferencesStore& store() { return _app->store(); }
    // Runs the pending after-frame callbacks and returns how many notifications reached `spy`.
    int notificationsAfterFrame(const ChangeCounter& counter) {
        // Counting from the current value lets one counter serve several checks in a test. Called
        // for its effect alone, the method drains notifications that earlier steps left pending,
        // so that they do not show up in the next count.
        const int before = counter.count();
        _app->context().frames().flush();
        return counter.count() - before;
    }

    // Declared before _app and so destroyed after it: the context is gone by the time the folder
    // is deleted.
    QTemporaryDir _folder;
    std::unique_ptr<ProgressContext> _app;
    // The wall clock the service dates the wrong-question book by.
    qint64 _nowMs = 1767225600000;
    // Empty until startWithFailingWrites has run, so restartWithWorkingWrites may be called only
    // after it.
    QString _keptJournal;
};

// Loading an empty store has no side effects: no file appears, no notification is queued, and a
// list with an unanswered first question resumes at 0.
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
    // The store creates its file at the first write, so a missing file shows that init() wrote
    // nothing.
    EXPECT_FALSE(QFileInfo::exists(store().filePath()));
    EXPECT_FALSE(_app->context().frames().hasPending());
    // The static accessor and the context give the same object, so code using either one shares
    // the state.
    EXPECT_EQ(&PracticeProgressService::instance(), &service);
}

// Walks one set through eight answers. A wrong answer adds in these modes, a right one removes in
// wrongBook alone, and the set keeps the order in which questions entered.
TEST_F(PracticeProgressServiceTest, WrongSetFollowsTheAnswersAndTheirModes) {
    PracticeProgressService& service = start();
    struct Step {
        PracticeMode mode;
        QString id;
        bool isCorrect;
        QStringList wrongAfter;
    };
    // The order shows in the last two steps: q1 leaves, which gives {q2}, and its next wrong
    // answer puts it at the end, which gives {q2, q1}. Wrong again while in the set leaves q1
    // where it was, and a right answer to q3, which was never in, changes nothing.
    const Step steps[] = {
        {sequential, "q1", false, {"q1"}},      {mockExam, "q2", false, {"q1", "q2"}},
        {sequential, "q1", true, {"q1", "q2"}}, {mockExam, "q1", true, {"q1", "q2"}},
        {wrongBook, "q1", false, {"q1", "q2"}}, {wrongBook, "q3", true, {"q1", "q2"}},
        {wrongBook, "q1", true, {"q2"}},        {sequential, "q1", false, {"q2", "q1"}},
    };
    for (const Step& step : steps) {
        service.recordAnswer(0, step.isCorrect, step.mode, step.id, {}, professional);
        EXPECT_EQ(service.wrongIds(), step.wrongAfter) << step.id.toStdString();
        // Checked after each step with no frame flushed: the set is stored within recordAnswer
        // itself, and only the notification is deferred.
        EXPECT_EQ(store().getStringList(QStringLiteral("wrong_question_ids")), step.wrongAfter);
    }
}

// Three answers inside one frame give three notifications, not one merged one, and none before the
// frame is flushed.
TEST_F(PracticeProgressServiceTest, AnsweringStoresTheSessionTextAndNotifiesAfterTheFrame) {
    PracticeProgressService& service = start();
    ChangeCounter spy(service);

    const QuestionAnswerRecord first = service.recordAnswer(
        2, true, sequential, QStringLiteral("a"), {QStringLiteral("B")}, legal);
    service.recordAnswer(3, false, sequential, QStringLiteral("b"),
                         {QStringLiteral("C"), QStringLiteral("A")}, legal);
    // A second answer to the same question replaces its record, so "a" ends as wrong with D and
    // its earlier right answer with B is gone.
    service.recordAnswer(5, false, sequential, QStringLiteral("a"), {QStringLiteral("D")}, legal);
    EXPECT_EQ(first, QuestionAnswerRecord(true, {QStringLiteral("B")}));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(notificationsAfterFrame(spy), 3);

    // The stored position is the index passed with the last answer, 5. Selected keys keep the
    // order they were given in, C before A.
    EXPECT_EQ(store().getString(QStringLiteral("practice_session_sequential_legal")),
              QStringLiteral(R"({"currentIndex":5,"records":{"a":{"isCorrect":false,)"
                             R"("selectedKeys":["D"]},"b":{"isCorrect":false,)"
                             R"("selectedKeys":["C","A"]}}})"));
    // Sessions that nobody has touched get no key, even though an answer writes more than the
    // session it belongs to.
    for (const QString& key : sessionKeys.mid(1)) {
        EXPECT_FALSE(store().contains(key)) << key.toStdString();
    }

    service.saveCurrentIndex(7, sequential, legal);
    service.saveCurrentIndex(1, mockExam, professional);
    // Saving a position stores it at once but notifies no listener, unlike an answer, a reset or a
    // change of subject.
    EXPECT_EQ(notificationsAfterFrame(spy), 0);
    EXPECT_EQ(service.session(sequential, legal).currentIndex, 7);
    // A session that has a position and no answers is stored too, with an empty records object.
    EXPECT_EQ(store().getString(QStringLiteral("practice_session_mockExam_professional")),
              QStringLiteral(R"({"currentIndex":1,"records":{}})"));
}

// resumeIndex looks for the first id without a record. When there is none it uses the stored
// position, and falls back to 0 if that lies at or past the end of the list.
TEST_F(PracticeProgressServiceTest, ResumeIndexIsTheFirstUnansweredElseTheStoredPosition) {
    PracticeProgressService& service = start();
    const QStringList ids = {"a", "b", "c"};
    service.recordAnswer(2, true, mockExam, QStringLiteral("a"), {}, legal);
    service.recordAnswer(2, true, mockExam, QStringLiteral("c"), {}, legal);
    // "a" and "c" have records, so "b" at position 1 comes first, although the stored position is
    // 2.
    EXPECT_EQ(service.resumeIndex(mockExam, ids, legal), 1);
    // The same mode under the other subject is a separate session with no answers, so it starts at
    // 0.
    EXPECT_EQ(service.resumeIndex(mockExam, ids, professional), 0);

    service.recordAnswer(2, false, mockExam, QStringLiteral("b"), {}, legal);
    // All three are answered now, so the stored position 2 counts, and it lies within the three
    // ids.
    EXPECT_EQ(service.resumeIndex(mockExam, ids, legal), 2);
    service.saveCurrentIndex(3, mockExam, legal);
    // Position 3 is one past the last of three ids, which gives 0.
    EXPECT_EQ(service.resumeIndex(mockExam, ids, legal), 0);
    service.saveCurrentIndex(-1, mockExam, legal);
    // A negative position comes back as it was stored; a caller that uses the result as an index
    // has to expect it.
    EXPECT_EQ(service.resumeIndex(mockExam, ids, legal), -1);
    EXPECT_EQ(service.resumeIndex(mockExam, {}, legal), -1) << "no lower bound here";
    service.saveCurrentIndex(0, mockExam, legal);
    // With an empty list the stored 0 is already past the end, and the fallback gives 0 as well.
    EXPECT_EQ(service.resumeIndex(mockExam, {}, legal), 0);

    // A subfield list and the whole subject share the session of their mode and subject.
    EXPECT_EQ(service.session(mockExam, legal).answeredCountFor({"c", "x"}), 1);
}

// A reset clears one session and its key. The wrong set belongs to no session, so the question
// answered wrongly there stays in it.
TEST_F(PracticeProgressServiceTest, ResetEmptiesTheSessionRemovesItsKeyAndKeepsTheWrongSet) {
    PracticeProgressService& service = start();
    ChangeCounter spy(service);
    service.recordAnswer(4, false, mockExam, QStringLiteral("q"), {QStringLiteral("A")}, legal);
    ASSERT_TRUE(store().contains(QStringLiteral("practice_session_mockExam_legal")));
    // Drains the answer's own notification, so that the next count is the reset's alone.
    notificationsAfterFrame(spy);

    service.resetSession(mockExam, legal);
    EXPECT_EQ(notificationsAfterFrame(spy), 1);
    EXPECT_FALSE(store().contains(QStringLiteral("practice_session_mockExam_legal")));
    EXPECT_EQ(service.session(mockExam, legal), PracticeSessionData{});
    EXPECT_EQ(service.wrongIds(), QStringList{QStringLiteral("q")});

    service.recordAnswer(0, true, sequential, QStringLiteral("r"), {}, professional);
    // The reset session stays in memory as an empty one, and an answer writes the sessions that
    // memory holds, not just its own. So an answer in sequential/professional brings the removed
    // key back with empty content.
    EXPECT_EQ(store().getString(QStringLiteral("practice_session_mockExam_legal")),
              QStringLiteral(R"({"currentIndex":0,"records":{}})"));
}

// Each toggle stores the subject's name at once. Both toggles notify, although together they end
// where they began.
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
    EXPECT_EQ(notificationsAfterFrame(spy), 2);
}

TEST_F(PracticeProgressServiceTest, AStateSurvivesARestart) {
    {
        // Confined to a block because start() below destroys this service; the reference must not
        // be used after that.
        PracticeProgressService& service = start();
        service.recordAnswer(1, false, sequential, QStringLiteral("a"), {QStringLiteral("A")},
                             legal);
        // Right in the wrong book for a question that was never in it: the session gains a record,
        // while the wrong set stays {a}.
        service.recordAnswer(2, true, wrongBook, QStringLiteral("b"), {}, professional);
        service.saveCurrentIndex(9, mockExam, professional);
        service.toggleTrainingSubject();
    }
    // Held by value, because the service they come from ends at the next start().
    const PracticeSessionData sequentialLegal = _app->service().session(sequential, legal);
    const PracticeSessionData wrongBookProfessional =
        _app->service().session(wrongBook, professional);

    PracticeProgressService& restarted = start();
    EXPECT_EQ(restarted.wrongIds(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(restarted.trainingSubject(), professional);
    EXPECT_EQ(restarted.session(sequential, legal), sequentialLegal);
    EXPECT_EQ(restarted.session(wrongBook, professional), wrongBookProfessional);
    EXPECT_EQ(restarted.session(mockExam, professional).currentIndex, 9);
    // A session that was never used is still the default one after loading.
    EXPECT_EQ(restarted.session(mockExam, legal), PracticeSessionData{});
}

// Plants one kind of damage per key, then restarts. Each damaged value falls back to the default
// for its own key, and the readable session beside them loads in full.
TEST_F(PracticeProgressServiceTest, AnUnreadableSessionLoadsEmptyWithoutTouchingTheOthers) {
    // Valid JSON of the wrong shape: records is an array where the stored form has an object.
    const QString bad = QStringLiteral(R"({"currentIndex":2,"records":[]})");
    {
        // This run serves only to provide a store to plant the values in; its service loaded
        // before they existed and never sees them.
        start();
        store().setString(sessionKeys[0], bad);
        store().setString(sessionKeys[1], QStringLiteral("not json"));
        store().setString(sessionKeys[2],
                          QStringLiteral(R"({"currentIndex":4,"records":{"x":{"isCorrect":)"
                                         R"(true,"selectedKeys":["A"]}}})"));
        // A value of another type under a session key, where the other sessions hold text.
        store().setBool(sessionKeys[3], true);
        // "x" appears twice; loading keeps the first place and drops the repeat, which gives {x,
        // y}.
        store().setStringList(QStringLiteral("wrong_question_ids"), {"x", "y", "x"});
        // A name that matches no subject; a fresh service ends up with legal.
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

    service.recordAnswer(0, true, wrongBook, QStringLiteral("y"), {}, legal);
    // The damaged text lasts until the next answer. That answer writes the sessions in memory, and
    // the one loaded as empty replaces it.
    EXPECT_EQ(store().getString(sessionKeys[0]),
              QStringLiteral(R"({"currentIndex":0,"records":{}})"));
    // The readable session is rewritten by the same answer, and its text is exactly what the
    // loaded data serializes to.
    EXPECT_EQ(store().getString(sessionKeys[2]), loaded.toJsonText());
}

// init() is called a second time on a living service here, not on a new one. With no stored
// subject there is nothing to apply, so the subject in memory stays professional.
TEST_F(PracticeProgressServiceTest, AnAbsentSubjectKeepsTheCurrentOneAtInit) {
    PracticeProgressService& service = start();
    service.toggleTrainingSubject();
    store().remove(QStringLiteral("training_subject"));
    service.init();
    EXPECT_EQ(service.trainingSubject(), professional);
}

// Callers have to be ready for std::runtime_error from these calls, since a storage failure is
// passed on and not swallowed.
TEST_F(PracticeProgressServiceTest, AFailedWriteReachesTheCallerWithoutANotification) {
    PracticeProgressService& service = start();
    ChangeCounter spy(service);
    // A folder where the journal should be makes every write of the store fail.
    ASSERT_TRUE(QDir().mkpath(store().filePath()));
    EXPECT_THROW(service.recordAnswer(0, false, sequential, QStringLiteral("a"), {}, legal),
                 std::runtime_error);
    EXPECT_THROW(service.toggleTrainingSubject(), std::runtime_error);
    // The calls throw before a notification is queued, so listeners do not hear of a change that
    // did not happen.
    EXPECT_EQ(notificationsAfterFrame(spy), 0);
}

TEST_F(PracticeProgressServiceTest, AFailedWriteLeavesTheStateInMemoryAsTheStoreHasIt) {
    // Leaves "a" wrong in the wrongBook session and in the wrong set, and "b" right in the
    // sequential session.
    start().recordAnswer(0, false, wrongBook, QStringLiteral("a"), {QStringLiteral("B")}, legal);
    _app->service().recordAnswer(1, true, sequential, QStringLiteral("b"), {QStringLiteral("A")},
                                 legal);
    // Started again, the store opens its file at the next write; a folder in the file's place
    // makes that write fail.
    PracticeProgressService& service = start();
    // From here the same swap as in startWithFailingWrites, written out with local paths.
    const QString journal = store().filePath();
    const QString keptJournal = journal + QStringLiteral(".kept");
    ASSERT_TRUE(QFile::rename(journal, keptJournal));
    ASSERT_TRUE(QDir().mkpath(journal));
    // Copies taken before the failing calls; they are compared both with memory after the failures
    // and with a restarted service.
    const PracticeSessionData sequentialBefore = service.session(sequential, legal);
    const PracticeSessionData wrongBookBefore = service.session(wrongBook, legal);
    const QStringList ids = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // The sequential session has a record for "b" only, so "a" at position 0 is the first
    // unanswered.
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
    // A position is written at once as well, so it can fail like an answer, and the old position
    // must remain.
    EXPECT_THROW(service.saveCurrentIndex(7, sequential, legal), std::runtime_error);
    EXPECT_THROW(service.resetSession(sequential, legal), std::runtime_error);
    EXPECT_THROW(service.toggleTrainingSubject(), std::runtime_error);

    EXPECT_EQ(service.session(sequential, legal), sequentialBefore);
    EXPECT_EQ(service.session(wrongBook, legal), wrongBookBefore);
    EXPECT_EQ(service.wrongIds(), QStringList{QStringLiteral("a")});
    // Had the failed answer to "a" stayed in memory, "a" and "b" would both have records and this
    // would give 2, the position of "c".
    EXPECT_EQ(service.resumeIndex(sequential, ids, legal), 0);
    // This session did not exist before the failed answer to "c", so a record left behind would
    // show here.
    EXPECT_TRUE(service.session(mockExam, professional).records.isEmpty());
    EXPECT_EQ(service.trainingSubject(), legal);

    // What memory holds is what a restart reads.
    ASSERT_TRUE(QDir(journal).removeRecursively());
    ASSERT_TRUE(QFile::rename(keptJournal, journal));
    // Ends the service used above; the copies and the local id list stay usable.
    PracticeProgressService& restarted = start();
    EXPECT_EQ(restarted.session(sequential, legal), sequentialBefore);
    EXPECT_EQ(restarted.session(wrongBook, legal), wrongBookBefore);
    EXPECT_EQ(restarted.wrongIds(), QStringList{QStringLiteral("a")});
}

// The wrong-question book's ledger, as the wrong-book page reads it: each entry's id, the time
// it entered in milliseconds (-1 for none) and its count; each removal's id, time, way, entry
// time and count.
using BookRow = std::tuple<QString, qint64, int>;
using RemovedRow = std::tuple<QString, qint64, WrongBookRemoval, qint64, int>;

// Turns a missing time into -1, so that an undated entry can be written as a plain number in the
// expected rows.
qint64 msOf(const std::optional<QDateTime>& time) {
    return time ? time->toMSecsSinceEpoch() : -1;
}

// Keeps the order the service returns, so comparing two vectors checks the sorting along with the
// content.
std::vector<BookRow> bookOf(const PracticeProgressService& service) {
    std::vector<BookRow> rows;
    for (const WrongBookEntry& entry : service.wrongBookEntries()) {
        rows.emplace_back(entry.questionId, msOf(entry.addedAt), entry.wrongCount);
    }
    return rows;
}

// Like bookOf, but for questions that have left the book. The removal time is read directly
// because a removed entry always carries one, while its entry time may be missing and goes through
// msOf.
std::vector<RemovedRow> removedOf(const PracticeProgressService& service) {
    std::vector<RemovedRow> rows;
    for (const WrongBookRemovedEntry& entry : service.removedFromWrongBook()) {
        rows.emplace_back(entry.questionId, entry.removedAt.toMSecsSinceEpoch(), entry.how,
                          msOf(entry.addedAt), entry.wrongCount);
    }
    return rows;
}

// One key per question: the prefix followed by the id. An empty id gives the bare prefix, which
// the damaged-record test uses as a case of its own.
QString recordKey(const QString& id) {
    return PracticeProgressService::wrongBookRecordKeyPrefix() + id;
}

// The same value that _nowMs starts with. It appears as addedAt in the expected JSON texts, so
// changing one means changing the others.
constexpr qint64 t0 = 1767225600000;

// The ledger keeps a date and a count per question, whatever the mode or subject of the answer.
// The date is set on entering; later wrong answers raise only the count.
TEST_F(PracticeProgressServiceTest, TheBookDatesEachEntryAndCountsEveryWrongAnswer) {
    PracticeProgressService& service = start();
    ChangeCounter spy(service);
    _nowMs = t0;
    service.recordAnswer(0, false, sequential, QStringLiteral("a"), {}, legal);
    _nowMs = t0 + 1000;
    service.recordAnswer(0, false, mockExam, QStringLiteral("b"), {}, professional);
    _nowMs = t0 + 2000;
    // Wrong again in any mode: counted, and the question keeps the time it entered.
    service.recordAnswer(1, false, wrongBook, QStringLiteral("a"), {}, legal);
    // The third wrong answer to "a", after sequential and wrongBook, which makes its count 3.
    service.recordAnswer(2, false, flagged, QStringLiteral("a"), {}, legal);
    // Right outside the wrong book: the ledger stays as it is.
    service.recordAnswer(3, true, sequential, QStringLiteral("a"), {}, legal);
    service.recordAnswer(3, true, mockExam, QStringLiteral("b"), {}, legal);
    // Six answers, six notifications: the two right ones that leave the ledger alone are still
    // recorded in their sessions.
    EXPECT_EQ(notificationsAfterFrame(spy), 6);

    // Listed by entry date, the latest first: "b" entered at t0 + 1000, so it precedes "a",
    // although "a" was answered last.
    const std::vector<BookRow> expected = {{"b", t0 + 1000, 1}, {"a", t0, 3}};
    EXPECT_EQ(bookOf(service), expected);
    EXPECT_TRUE(removedOf(service).empty());
    // A question that is in the book has no removal fields in its record.
    EXPECT_EQ(store().getString(recordKey(QStringLiteral("a"))),
              QStringLiteral(R"({"addedAt":1767225600000,"wrongCount":3})"));
    EXPECT_EQ(store().getString(recordKey(QStringLiteral("b"))),
              QStringLiteral(R"({"addedAt":1767225601000,"wrongCount":1})"));
    EXPECT_EQ(bookOf(start()), expected);
}

// One record follows a question through both states. On leaving it gains a removal time and a way;
// on entering again it loses them and takes a new date, while its count carries on.
TEST_F(PracticeProgressServiceTest, ALeavingQuestionKeepsWhenAndHowItLeftUntilItEntersAgain) {
    PracticeProgressService& service = start();
    _nowMs = t0;
    for (const char* id : {"a", "b", "c"}) {
        service.recordAnswer(0, false, sequential, QString::fromLatin1(id), {}, legal);
    }
    _nowMs = t0 + 10;
    // The question entered under legal and leaves by an answer under professional: the book is not
    // divided by subject.
    service.recordAnswer(0, true, wrongBook, QStringLiteral("a"), {}, professional);
    _nowMs = t0 + 20;
    service.removeFromWrongBook(QStringLiteral("b"));
    // Right in the wrong book, but no longer in it: nothing more to record.
    _nowMs = t0 + 30;
    service.recordAnswer(1, true, wrongBook, QStringLiteral("b"), {}, professional);

    // The latest removal comes first. "b" still shows t0 + 20 and manual, so the right answer at
    // t0 + 30 did not overwrite how it left.
    const std::vector<RemovedRow> removed = {{"b", t0 + 20, WrongBookRemoval::manual, t0, 1},
                                             {"a", t0 + 10, WrongBookRemoval::answered, t0, 1}};
    EXPECT_EQ(removedOf(service), removed);
    EXPECT_EQ(bookOf(service), (std::vector<BookRow>{{"c", t0, 1}}));
    EXPECT_EQ(store().getString(recordKey(QStringLiteral("b"))),
              QStringLiteral(R"({"addedAt":1767225600000,"wrongCount":1,)"
                             R"("removedAt":1767225600020,"removedHow":"manual"})"));
    // This restart ends `service`, which is why the lines below go through _app.
    EXPECT_EQ(removedOf(start()), removed);

    // Answered wrongly again, it enters anew: a new date, the count goes on, the removal is gone.
    _nowMs = t0 + 40;
    _app->service().recordAnswer(2, false, mockExam, QStringLiteral("a"), {}, legal);
    // The count of "a" goes from 1 to 2, and its new date t0 + 40 moves it ahead of "c", which
    // still has t0.
    EXPECT_EQ(bookOf(_app->service()), (std::vector<BookRow>{{"a", t0 + 40, 2}, {"c", t0, 1}}));
    EXPECT_EQ(removedOf(_app->service()),
              (std::vector<RemovedRow>{{"b", t0 + 20, WrongBookRemoval::manual, t0, 1}}));
    EXPECT_EQ(store().getString(recordKey(QStringLiteral("a"))),
              QStringLiteral(R"({"addedAt":1767225600040,"wrongCount":2})"));
}

// Putting back undoes a removal. Unlike a new wrong answer, it neither sets a new date nor raises
// the count.
TEST_F(PracticeProgressServiceTest, PuttingBackKeepsTheDateAndCountItHad) {
    PracticeProgressService& service = start();
    _nowMs = t0;
    service.recordAnswer(0, false, sequential, QStringLiteral("a"), {}, legal);
    // A second wrong answer, so that the kept count of 2 can be told from the 1 of a new entry.
    service.recordAnswer(0, false, sequential, QStringLiteral("a"), {}, legal);
    _nowMs = t0 + 5;
    service.recordAnswer(0, false, sequential, QStringLiteral("b"), {}, legal);
    _nowMs = t0 + 10;
    service.removeFromWrongBook(QStringLiteral("a"));
    ChangeCounter spy(service);
    // The counter would also see the notifications of the earlier calls once the frame is flushed,
    // so they are drained first.
    notificationsAfterFrame(spy);
    _nowMs = t0 + 20;
    service.putBackIntoWrongBook(QStringLiteral("a"));
    EXPECT_EQ(notificationsAfterFrame(spy), 1);

    // Back at the end of the set, and listed by the date it had first entered.
    EXPECT_EQ(service.wrongIds(), (QStringList{"b", "a"}));
    // The two orders differ on purpose: the wrong set lists "a" last because it came back last,
    // and the ledger lists it last because t0 is earlier than t0 + 5.
    const std::vector<BookRow> book = {{"b", t0 + 5, 1}, {"a", t0, 2}};
    EXPECT_EQ(bookOf(service), book);
    EXPECT_TRUE(removedOf(service).empty());
    EXPECT_EQ(store().getString(recordKey(QStringLiteral("a"))),
              QStringLiteral(R"({"addedAt":1767225600000,"wrongCount":2})"));
    EXPECT_EQ(store().getStringList(QStringLiteral("wrong_question_ids")), (QStringList{"b", "a"}));
    EXPECT_EQ(bookOf(start()), book);

    // Putting back what is in the book, or removing what is not, does nothing at all.
    PracticeProgressService& restarted = _app->service();
    ChangeCounter after(restarted);
    // A call that does nothing should leave the file alone; a record appended to it would make it
    // longer.
    const qint64 size = QFileInfo(store().filePath()).size();
    restarted.putBackIntoWrongBook(QStringLiteral("a"));
    // This id was never in the book, so there is no entry to remove and no record is created for
    // it.
    restarted.removeFromWrongBook(QStringLiteral("never"));
    EXPECT_EQ(QFileInfo(store().filePath()).size(), size);
    EXPECT_EQ(notificationsAfterFrame(after), 0);
    EXPECT_EQ(bookOf(restarted), book);
}

// Taking a question out by hand touches the set and the ledger, not the sessions: the recorded
// answers and the rules for later answers stay as they are.
TEST_F(PracticeProgressServiceTest, RemovingByHandLeavesThePracticeRulesAsTheyWere) {
    PracticeProgressService& service = start();
    service.recordAnswer(4, false, sequential, QStringLiteral("q"), {QStringLiteral("A")}, legal);
    // A wrong answer in wrongBook mode adds a question that was not in the set yet.
    service.recordAnswer(2, false, wrongBook, QStringLiteral("r"), {}, professional);
    service.saveCurrentIndex(6, mockExam, legal);
    // The values are optional, so a key that is absent before and absent after also compares as
    // equal.
    QHash<QString, std::optional<QString>> sessionsBefore;
    for (const QString& key : sessionKeys) {
        sessionsBefore.insert(key, store().getString(key));
    }
    ChangeCounter spy(service);
    notificationsAfterFrame(spy);
    service.removeFromWrongBook(QStringLiteral("q"));
    EXPECT_EQ(notificationsAfterFrame(spy), 1);

    // Only the set changed, and it is stored in the form it always had.
    EXPECT_EQ(service.wrongIds(), QStringList{QStringLiteral("r")});
    EXPECT_EQ(store().getStringList(QStringLiteral("wrong_question_ids")),
              QStringList{QStringLiteral("r")});
    for (const QString& key : sessionKeys) {
        EXPECT_EQ(store().getString(key), sessionsBefore.value(key)) << key.toStdString();
    }
    // The recorded answer survives the removal; leaving the book does not make the question
    // unanswered in its session.
    EXPECT_EQ(service.session(sequential, legal).records.value(QStringLiteral("q")),
              QuestionAnswerRecord(false, {QStringLiteral("A")}));

    // The rules go on as before: right outside the wrong book keeps the set, a reset keeps it,
    // wrong adds, right in the wrong book removes.
    service.recordAnswer(5, true, sequential, QStringLiteral("r"), {}, legal);
    service.recordAnswer(5, true, mockExam, QStringLiteral("r"), {}, legal);
    // "r" had its wrong answer in exactly this session, so the reset clears the record and still
    // keeps "r" in the set.
    service.resetSession(wrongBook, professional);
    EXPECT_EQ(service.wrongIds(), QStringList{QStringLiteral("r")});
    service.recordAnswer(6, false, mockExam, QStringLiteral("q"), {}, legal);
    // "q" enters again behind "r", although it had entered before "r" the first time.
    EXPECT_EQ(service.wrongIds(), (QStringList{"r", "q"}));
    service.recordAnswer(0, true, wrongBook, QStringLiteral("r"), {}, legal);
    EXPECT_EQ(service.wrongIds(), QStringList{QStringLiteral("q")});
    EXPECT_EQ(start().wrongIds(), QStringList{QStringLiteral("q")});
}

// addWrongIds enters several questions in one call, all with the same date, and leaves the entry
// date of a question already in the book alone.
TEST_F(PracticeProgressServiceTest, WrongAnswersOfATimedPaperEnterTheBookDated) {
    PracticeProgressService& service = start();
    _nowMs = t0;
    service.recordAnswer(0, false, sequential, QStringLiteral("old"), {}, legal);
    _nowMs = t0 + 100;
    // The list repeats "t1" and names "old", which is already in the set. Each id ends up in the
    // set once, and the repeat does not raise the count of "t1", which stays 1.
    service.addWrongIds({"t1", "old", "t2", "t1"});
    EXPECT_EQ(service.wrongIds(), (QStringList{"old", "t1", "t2"}));
    const std::vector<BookRow> book = bookOf(service);
    // The size is asserted before the rows are indexed.
    ASSERT_EQ(book.size(), 3U);
    // Entered together: the same date, the later entered first.
    EXPECT_EQ(book[0], (BookRow{"t2", t0 + 100, 1}));
    EXPECT_EQ(book[1], (BookRow{"t1", t0 + 100, 1}));
    // Already in the book: it keeps the date it entered by.
    EXPECT_EQ(std::get<1>(book[2]), t0);
    EXPECT_EQ(bookOf(start()), book);
    EXPECT_EQ(store().getString(recordKey(QStringLiteral("t1"))),
              QStringLiteral(R"({"addedAt":1767225600100,"wrongCount":1})"));

    // A question removed by hand comes back through a paper as a new entry.
    _nowMs = t0 + 200;
    // `service` ended with the restart above, so the calls from here on ask _app for the current
    // one.
    _app->service().removeFromWrongBook(QStringLiteral("t1"));
    _nowMs = t0 + 300;
    _app->service().addWrongIds({"t1"});
    // With t0 + 300 it has the latest date in the book, which puts it at the front. Its record
    // leaves the removed list at the same time.
    EXPECT_EQ(std::get<1>(bookOf(_app->service()).front()), t0 + 300);
    EXPECT_TRUE(removedOf(_app->service()).empty());
}

// Covers the ledger in the way the test above on failed writes covers the sessions: each kind of
// change throws, and the set, the entries and the removals all read as before.
TEST_F(PracticeProgressServiceTest, AFailedLedgerWriteLeavesMemoryAsTheStoreHasIt) {
    PracticeProgressService& first = start();
    _nowMs = t0;
    first.recordAnswer(0, false, sequential, QStringLiteral("a"), {}, legal);
    first.recordAnswer(0, false, sequential, QStringLiteral("b"), {}, legal);
    _nowMs = t0 + 10;
    // Leaves "a" in the book and "b" among the removed, so that the failing calls below can act on
    // both.
    first.removeFromWrongBook(QStringLiteral("b"));
    // Plain values, which remain usable after startWithFailingWrites has replaced the service
    // behind `first`.
    const std::vector<BookRow> book = bookOf(first);
    const std::vector<RemovedRow> removed = removedOf(first);
    const QStringList wrong = first.wrongIds();

    PracticeProgressService& service = startWithFailingWrites();
    ChangeCounter spy(service);
    _nowMs = t0 + 20;
    // A wrong answer again, a new wrong answer, a right answer that removes, a removal by hand,
    // a put-back and a timed paper's wrong answers: none stays.
    EXPECT_THROW(service.recordAnswer(1, false, sequential, QStringLiteral("a"), {}, legal),
                 std::runtime_error);
    EXPECT_THROW(service.recordAnswer(1, false, sequential, QStringLiteral("c"), {}, legal),
                 std::runtime_error);
    EXPECT_THROW(service.recordAnswer(1, true, wrongBook, QStringLiteral("a"), {}, legal),
                 std::runtime_error);
    EXPECT_THROW(service.removeFromWrongBook(QStringLiteral("a")), std::runtime_error);
    EXPECT_THROW(service.putBackIntoWrongBook(QStringLiteral("b")), std::runtime_error);
    // A new id and a removed one in a single call: if the write fails, neither may be left
    // entered.
    EXPECT_THROW(service.addWrongIds({"c", "b"}), std::runtime_error);
    EXPECT_EQ(notificationsAfterFrame(spy), 0);
    EXPECT_EQ(service.wrongIds(), wrong);
    EXPECT_EQ(bookOf(service), book);
    EXPECT_EQ(removedOf(service), removed);

    // The failed calls must not have reached the file either, so the restored file has to give the
    // same three lists.
    PracticeProgressService& restarted = restartWithWorkingWrites();
    EXPECT_EQ(restarted.wrongIds(), wrong);
    EXPECT_EQ(bookOf(restarted), book);
    EXPECT_EQ(removedOf(restarted), removed);
}

// A record that cannot be read is treated as absent. Whether a question is in the book is decided
// by the stored set, so it stays listed, with no date and a count of 0.
TEST_F(PracticeProgressServiceTest, ADamagedRecordIsSkippedWithoutDroppingTheOthers) {
    start();
    // "old1" and "old2" get no record at all, as a set stored without a ledger would have it.
    store().setStringList(QStringLiteral("wrong_question_ids"),
                          {"old1", "good", "bad-json", "bad-type", "bad-count", "old2"});
    store().setString(recordKey(QStringLiteral("good")),
                      QStringLiteral(R"({"addedAt":1767225600000,"wrongCount":2})"));
    // Text that breaks off in the middle of an object.
    store().setString(recordKey(QStringLiteral("bad-json")), QStringLiteral("{\"addedAt\":"));
    store().setBool(recordKey(QStringLiteral("bad-type")), true);
    // Well-formed JSON whose negative count makes the whole record unreadable; its date is not
    // used either, and the entry shows as undated.
    store().setString(recordKey(QStringLiteral("bad-count")),
                      QStringLiteral(R"({"addedAt":1767225600000,"wrongCount":-2})"));
    // The bare prefix as a key, which is a record for an empty id; it shows up in neither list.
    store().setString(recordKey(QString()), QStringLiteral(R"({"wrongCount":1})"));
    // A complete record of a question that is not in the set, which is what a removed question
    // looks like in the store.
    store().setString(recordKey(QStringLiteral("gone")),
                      QStringLiteral(R"({"addedAt":1767225600000,"wrongCount":1,)"
                                     R"("removedAt":1767225600500,"removedHow":"answered"})"));
    // Has a removal time but not how the question left, so it is not listed among the removals.
    store().setString(recordKey(QStringLiteral("gone-bad")),
                      QStringLiteral(R"({"wrongCount":1,"removedAt":1767225600500})"));

    PracticeProgressService& service = start();
    // Questions without a readable record are listed undated, last, the latest entered first.
    const std::vector<BookRow> book = {{"good", t0, 2},      {"old2", -1, 0},
                                       {"bad-count", -1, 0}, {"bad-type", -1, 0},
                                       {"bad-json", -1, 0},  {"old1", -1, 0}};
    EXPECT_EQ(bookOf(service), book);
    EXPECT_EQ(removedOf(service),
              (std::vector<RemovedRow>{{"gone", t0 + 500, WrongBookRemoval::answered, t0, 1}}));
    EXPECT_EQ(store().getString(recordKey(QStringLiteral("bad-json"))),
              QStringLiteral("{\"addedAt\":"))
        << "loading rewrites nothing";

    // The next wrong answer writes a whole record over the damaged one.
    _nowMs = t0 + 900;
    service.recordAnswer(0, false, sequential, QStringLiteral("bad-json"), {}, legal);
    // The question was in the book already and its entry time could not be read, so no date is
    // made up: the record has no addedAt, and the count goes from 0 to 1.
    EXPECT_EQ(store().getString(recordKey(QStringLiteral("bad-json"))),
              QStringLiteral(R"({"wrongCount":1})"));
    // A question without a record can still be removed; its removal is dated, with no entry time
    // and a count of 0.
    service.removeFromWrongBook(QStringLiteral("old1"));
    // At the front because t0 + 900 is later than the t0 + 500 of "gone".
    EXPECT_EQ(removedOf(start()).front(),
              (RemovedRow{"old1", t0 + 900, WrongBookRemoval::manual, -1, 0}));
}

// The store keeps at most removedRecordLimit records of removed questions. Questions in the book
// do not count towards the limit.
TEST_F(PracticeProgressServiceTest, OnlyTheLatestRemovedRecordsAreKept) {
    const int limit = PracticeProgressService::removedRecordLimit;
    // The ids and times below rely on this value: old-500 and old-600 must exist, and the last
    // planted removal, at t0 + 999, must come before t0 + 5000.
    ASSERT_EQ(limit, 1000);
    start();
    {
        // Groups the thousand writes and has them committed together. The block ends the batch
        // before start() destroys the store it refers to.
        PreferencesStore::Batch batch(store());
        for (int k = 0; k < limit; ++k) {
            // The fields are entry time, count, removal time and way. The removal times rise with
            // k, so old-0 left longest ago and old-999 last.
            WrongBookRecord record{t0, 1, t0 + k, WrongBookRemoval::manual};
            store().setString(recordKey(QStringLiteral("old-%1").arg(k)), record.toJsonText());
        }
        batch.commit();
    }
    PracticeProgressService& service = start();
    // Exactly at the limit nothing is dropped yet.
    EXPECT_EQ(removedOf(service).size(), static_cast<size_t>(limit));
    // Later than all planted removals, so "m", "n" and "p" become the latest ones when they leave.
    _nowMs = t0 + 5000;
    for (const char* id : {"m", "n", "p"}) {
        service.recordAnswer(0, false, sequential, QString::fromLatin1(id), {}, legal);
    }

    // Each removal past the limit drops the record of the question that left longest ago, by
    // hand or by a right answer, in memory and in the store.
    const struct {
        const char* id;
        bool byHand;
        const char* dropped;
    } steps[] = {{"m", true, "old-0"}, {"n", false, "old-1"}, {"p", true, "old-2"}};
    for (const auto& step : steps) {
        // The removals fall on t0 + 5010, 5020 and 5030, so that each one is the newest in turn
        // and lands at the front.
        _nowMs += 10;
        const QString id = QString::fromLatin1(step.id);
        if (step.byHand) {
            service.removeFromWrongBook(id);
        } else {
            service.recordAnswer(1, true, wrongBook, id, {}, legal);
        }
        const std::vector<RemovedRow> removed = removedOf(service);
        // One record came in and one went out, so the size stays at 1000.
        EXPECT_EQ(removed.size(), static_cast<size_t>(limit)) << step.id;
        EXPECT_EQ(std::get<0>(removed.front()), id);
        // Memory and store are trimmed within the same call; a key left behind would be loaded
        // again at the next start.
        EXPECT_FALSE(store().contains(recordKey(QString::fromLatin1(step.dropped)))) << step.id;
        EXPECT_TRUE(store().contains(recordKey(id)));
    }
    const std::vector<RemovedRow> removed = removedOf(start());
    ASSERT_EQ(removed.size(), static_cast<size_t>(limit));
    // old-0, old-1 and old-2 were dropped, which makes old-3 the oldest removal left.
    EXPECT_EQ(std::get<0>(removed.back()), QStringLiteral("old-3"));
    // The questions in the book are never dropped, however many left it.
    _app->service().recordAnswer(0, false, sequential, QStringLiteral("old-500"), {}, legal);
    _app->service().putBackIntoWrongBook(QStringLiteral("old-600"));
    EXPECT_EQ(bookOf(_app->service()).size(), 2U);
    // A wrong answer and a put-back each turn a removed record into an entry of the book, so 1000
    // becomes 998.
    EXPECT_EQ(removedOf(_app->service()).size(), static_cast<size_t>(limit - 2));
}

// Flagged sessions are stored and restored like the six others, under keys of their own, and using
// them leaves the texts of the others unchanged.
TEST_F(PracticeProgressServiceTest, FlaggedSessionsSurviveARestartBesideTheSixKeys) {
    PracticeProgressService& service = start();
    service.recordAnswer(3, true, sequential, QStringLiteral("s"), {QStringLiteral("A")}, legal);
    service.saveCurrentIndex(2, mockExam, professional);
    QHash<QString, std::optional<QString>> sixBefore;
    for (const QString& key : sessionKeys) {
        sixBefore.insert(key, store().getString(key));
    }

    service.recordAnswer(1, false, flagged, QStringLiteral("f1"), {QStringLiteral("B")}, legal);
    service.recordAnswer(2, true, flagged, QStringLiteral("f2"), {QStringLiteral("C")}, legal);
    // Does not last: the flagged answer to "s" below, under the same subject, moves the position
    // to 0.
    service.saveCurrentIndex(4, flagged, professional);
    // The flagged questions' practice follows the wrong-set rules of any mode but the wrong book.
    service.recordAnswer(0, true, flagged, QStringLiteral("s"), {}, professional);
    service.recordAnswer(0, false, sequential, QStringLiteral("w"), {}, professional);
    // Right outside the wrong book, so "w" stays in the set; "f1" came in through its wrong answer
    // in flagged mode.
    service.recordAnswer(0, true, flagged, QStringLiteral("w"), {}, professional);
    EXPECT_EQ(service.wrongIds(), (QStringList{"f1", "w"}));
    EXPECT_EQ(store().getString(QStringLiteral("practice_session_flagged_legal")),
              QStringLiteral(R"({"currentIndex":2,"records":{"f1":{"isCorrect":false,)"
                             R"("selectedKeys":["B"]},"f2":{"isCorrect":true,)"
                             R"("selectedKeys":["C"]}}})"));
    const PracticeSessionData flaggedLegal = service.session(flagged, legal);
    const PracticeSessionData flaggedProfessional = service.session(flagged, professional);
    const PracticeSessionData sequentialProfessional = service.session(sequential, professional);

    PracticeProgressService& restarted = start();
    EXPECT_EQ(restarted.session(flagged, legal), flaggedLegal);
    EXPECT_EQ(restarted.session(flagged, professional), flaggedProfessional);
    // The position of the last answer, which replaced the 4 saved before it.
    EXPECT_EQ(restarted.session(flagged, professional).currentIndex, 0);
    // "f1" and "f2" have records, so the first unanswered id is "f3" at position 2.
    EXPECT_EQ(restarted.resumeIndex(flagged, {"f1", "f2", "f3"}, legal), 2);
    for (const QString& key : sessionKeys) {
        // Written again with every answer, in the form they had: only the answer to "w" in
        // sequential/professional changed one of them.
        if (key != QStringLiteral("practice_session_sequential_professional")) {
            EXPECT_EQ(store().getString(key), sixBefore.value(key)) << key.toStdString();
        }
    }
    EXPECT_EQ(restarted.session(sequential, professional), sequentialProfessional);
    // The list is complete: sessions nobody used, such as both wrongBook ones, have no key
    // although every answer wrote the sessions in memory.
    EXPECT_EQ(
        store().keysWithPrefix(QStringLiteral("practice_session_")),
        (QStringList{"practice_session_flagged_legal", "practice_session_flagged_professional",
                     "practice_session_mockExam_professional", "practice_session_sequential_legal",
                     "practice_session_sequential_professional"}));

    restarted.resetSession(flagged, legal);
    EXPECT_FALSE(store().contains(QStringLiteral("practice_session_flagged_legal")));
    EXPECT_EQ(start().session(flagged, legal), PracticeSessionData{});
}

// A search session works like the others while the service lives, but it is never written, so it
// needs no working store and is gone after a restart.
TEST_F(PracticeProgressServiceTest, SearchSessionsLiveInMemoryOnly) {
    PracticeProgressService& service = start();
    ChangeCounter spy(service);
    service.recordAnswer(1, true, search, QStringLiteral("h1"), {QStringLiteral("A")}, legal);
    service.recordAnswer(2, false, search, QStringLiteral("h2"), {}, legal);
    service.saveCurrentIndex(5, search, professional);
    // One for each answer; saving the position adds none, as in the stored modes.
    EXPECT_EQ(notificationsAfterFrame(spy), 2);
    // The answers count for the wrong set, whose write holds no search session.
    EXPECT_EQ(service.wrongIds(), QStringList{QStringLiteral("h2")});
    EXPECT_EQ(store().getStringList(QStringLiteral("wrong_question_ids")),
              QStringList{QStringLiteral("h2")});
    EXPECT_EQ(service.session(search, legal).records.size(), 2);
    // Both ids are answered, so the position left by the last answer counts. It is 2, which is
    // past the end of a list of two, and the result is 0.
    EXPECT_EQ(service.resumeIndex(search, {"h1", "h2"}, legal), 0) << "at its stored position";
    EXPECT_EQ(service.session(search, professional).currentIndex, 5);
    // Two answers and a saved position have gone by, and no session key exists.
    EXPECT_EQ(store().keysWithPrefix(QStringLiteral("practice_session_")), QStringList());

    // A reset clears memory without a write, even when writes fail.
    PracticeProgressService& failing = startWithFailingWrites();
    // Confirms that the store really fails; otherwise the calls below would not throw in any case
    // and would prove nothing.
    EXPECT_THROW(failing.recordAnswer(0, true, sequential, QStringLiteral("h3"), {}, legal),
                 std::runtime_error)
        << "writes do fail here";
    // Saving a position in a search session gets by without a write too, where the sequential
    // session would throw.
    failing.saveCurrentIndex(3, search, legal);
    EXPECT_NO_THROW(failing.resetSession(search, legal));
    EXPECT_EQ(failing.session(search, legal), PracticeSessionData{});

    PracticeProgressService& restarted = restartWithWorkingWrites();
    EXPECT_EQ(restarted.session(search, legal), PracticeSessionData{});
    EXPECT_EQ(restarted.session(search, professional), PracticeSessionData{});
    // The wrong answer given in search mode outlives its session, because the set is stored apart
    // from the sessions.
    EXPECT_EQ(restarted.wrongIds(), QStringList{QStringLiteral("h2")});
}

} // namespace
} // namespace veyra
