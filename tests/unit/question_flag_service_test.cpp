/*
 * Checks the service that remembers which questions are flagged, together with the preferences
 * store that keeps the ids as one string list. A change goes to the store within the call, while
 * listeners hear of it only when the next frame is flushed, so the tests read the store at once
 * and count notifications after a flush. Restarting the app and calling init again shows what was
 * really kept. The later tests feed the service damaged stored values and a store that cannot
 * write.
 */
#include "platform/preferences_store.h"
#include "services/question_flag_service.h"
#include "support/change_counter.h"
#include "support/test_app_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <stdexcept>

namespace veyra {
namespace {

using test::ChangeCounter;
using test::TestAppContext;

// Spelled out here, so that a changed key in the service fails a test: flags saved under this key
// would no longer be found under another.
const QString flaggedKey = QStringLiteral("flagged_question_ids");

class QuestionFlagServiceTest : public ::testing::Test {
protected:
    // The flags are read from the store by init, so a test that prepares stored values has to
    // write them before this runs.
    QuestionFlagService& start() {
        QuestionFlagService& flags = service();
        flags.init();
        return flags;
    }
    // Tests go on with the reference returned here and not with one taken before the restart.
    QuestionFlagService& restart() {
        _app.restart();
        return start();
    }
    QuestionFlagService& service() { return _app->service<QuestionFlagService>(); }
    PreferencesStore& store() { return _app->preferences(); }
    // Returns only what this flush delivered, so a test can call it first to clear earlier reports
    // and then again to count new ones.
    int notificationsAfterFrame(const ChangeCounter& counter) {
        const int before = counter.count();
        _app.flushFrame();
        return counter.count() - before;
    }
    // Makes every later write of the store fail, keeping what it holds: the journal moves aside
    // and a folder takes its place (the store opens its file again at its next write).
    void breakWrites() {
        // Restarting first leaves a store that has read the journal but has not yet written to it.
        _app.restart();
        const QString journal = store().filePath();
        if (QFileInfo::exists(journal)) {
            // A fatal gtest assertion needs a function returning void and leaves only that
            // function, so the calling test would go on after a failure here.
            ASSERT_TRUE(QFile::rename(journal, journal + QStringLiteral(".kept")));
        }
        ASSERT_TRUE(QDir().mkpath(journal));
    }

    TestAppContext _app;
};

TEST_F(QuestionFlagServiceTest, AnEmptyStoreHasNoFlagsAndInitWritesNothing) {
    QuestionFlagService& flags = start();
    EXPECT_TRUE(flags.flaggedIds().isEmpty());
    EXPECT_FALSE(flags.isFlagged(QStringLiteral("q")));
    // Not even an empty file may appear from loading alone.
    EXPECT_FALSE(QFileInfo::exists(store().filePath()));
    EXPECT_FALSE(_app->frames().hasPending());
    EXPECT_EQ(&QuestionFlagService::instance(), &flags);
    EXPECT_EQ(QuestionFlagService::storageKey(), flaggedKey);
}

TEST_F(QuestionFlagServiceTest, FlagsKeepFlaggingOrderInMemoryInTheStoreAndAfterARestart) {
    QuestionFlagService& flags = start();
    struct Step {
        QString id;
        bool flagged;
        QStringList after;
    };
    // The steps build on each other: every row starts from the list the row before it left.
    const Step steps[] = {
        {"b", true, {"b"}},
        {"a", true, {"b", "a"}},
        {"c", true, {"b", "a", "c"}},
        // Flagged again: keeps its place.
        {"b", true, {"b", "a", "c"}},
        {"a", false, {"b", "c"}},
        // Not flagged: nothing to take away.
        {"a", false, {"b", "c"}},
        // Flagged anew: goes to the end.
        {"a", true, {"b", "c", "a"}},
        // Ids the bank does not hold are kept as they are.
        {"99_旧题", true, {"b", "c", "a", "99_旧题"}},
    };
    for (const Step& step : steps) {
        flags.setFlagged(step.id, step.flagged);
        EXPECT_EQ(flags.flaggedIds(), step.after) << step.id.toStdString();
        // Read without flushing a frame, so the write cannot be waiting for one.
        EXPECT_EQ(store().getStringList(flaggedKey), step.after) << step.id.toStdString();
        EXPECT_EQ(flags.isFlagged(step.id), step.flagged) << step.id.toStdString();
    }
    EXPECT_FALSE(flags.isFlagged(QStringLiteral("d")));

    QuestionFlagService& restarted = restart();
    EXPECT_EQ(restarted.flaggedIds(), steps[std::size(steps) - 1].after);
    for (const QString& id : QStringList{"a", "b", "c", "99_旧题"}) {
        EXPECT_TRUE(restarted.isFlagged(id)) << id.toStdString();
    }
}

TEST_F(QuestionFlagServiceTest, OnlyChangesAreWrittenAndEachIsReportedAfterTheFrame) {
    QuestionFlagService& flags = start();
    ChangeCounter spy(flags);
    EXPECT_TRUE(flags.toggle(QStringLiteral("a")));
    EXPECT_TRUE(flags.toggle(QStringLiteral("b")));
    EXPECT_FALSE(flags.toggle(QStringLiteral("a")));
    EXPECT_EQ(spy.count(), 0) << "reported only after the frame";
    // Three changes give three reports in one frame. They are not merged, even though the flag on
    // a ends as it began.
    EXPECT_EQ(notificationsAfterFrame(spy), 3);
    EXPECT_EQ(flags.flaggedIds(), QStringList{QStringLiteral("b")});

    // Setting a flag as it is, or flagging no question at all, neither writes nor reports.
    const qint64 size = QFileInfo(store().filePath()).size();
    flags.setFlagged(QStringLiteral("b"), true);
    flags.setFlagged(QStringLiteral("a"), false);
    flags.setFlagged(QString(), true);
    // An empty id cannot be flagged, so toggle answers false where a real unflagged id would give
    // true.
    EXPECT_FALSE(flags.toggle(QString()));
    EXPECT_EQ(QFileInfo(store().filePath()).size(), size);
    EXPECT_EQ(notificationsAfterFrame(spy), 0);
    EXPECT_EQ(flags.flaggedIds(), QStringList{QStringLiteral("b")});
}

TEST_F(QuestionFlagServiceTest, EmptyAndRepeatedStoredIdsAreSkippedAndTheOthersKeptInOrder) {
    start();
    // Written past the service, which would never store such a list. Seven entries come down to
    // three: both empty ones and the second x and y are skipped, and the first occurrence sets the
    // place.
    store().setStringList(flaggedKey, {"x", "", "y", "x", "z", "y", ""});
    QuestionFlagService& flags = restart();
    EXPECT_EQ(flags.flaggedIds(), (QStringList{"x", "y", "z"}));
    EXPECT_FALSE(flags.isFlagged(QString()));
    EXPECT_FALSE(_app->frames().hasPending()) << "loading reports nothing";
    EXPECT_EQ(store().getStringList(flaggedKey)->size(), 7) << "loading rewrites nothing";

    // The next change writes the list as it was read.
    flags.setFlagged(QStringLiteral("y"), false);
    // Taking away y leaves x and z. The repeats and empty ids that were still stored disappear
    // with this write.
    EXPECT_EQ(store().getStringList(flaggedKey), (QStringList{"x", "z"}));
}

TEST_F(QuestionFlagServiceTest, AStoredValueThatIsNotAListReadsAsNoFlags) {
    start();
    store().setString(flaggedKey, QStringLiteral("a,b"));
    QuestionFlagService& flags = restart();
    EXPECT_TRUE(flags.flaggedIds().isEmpty());
    flags.setFlagged(QStringLiteral("a"), true);
    // The first change replaces the string with a proper list.
    EXPECT_EQ(store().getStringList(flaggedKey), QStringList{QStringLiteral("a")});
}

TEST_F(QuestionFlagServiceTest, AFailedWriteReachesTheCallerAndLeavesTheFlagsAsStored) {
    start().setFlagged(QStringLiteral("a"), true);
    service().setFlagged(QStringLiteral("b"), true);
    breakWrites();
    // start and not restart: this store holds a and b from before its file was replaced by a
    // folder, and a new one could not read them from there.
    QuestionFlagService& flags = start();
    ChangeCounter spy(flags);
    // Adding, removing and toggling must each write first and change memory only afterwards. In
    // the other order, a failed write would leave the service showing flags that the store does
    // not have.
    EXPECT_THROW(flags.setFlagged(QStringLiteral("c"), true), std::runtime_error);
    EXPECT_THROW(flags.setFlagged(QStringLiteral("a"), false), std::runtime_error);
    EXPECT_THROW(flags.toggle(QStringLiteral("b")), std::runtime_error);
    EXPECT_EQ(flags.flaggedIds(), (QStringList{"a", "b"}));
    EXPECT_TRUE(flags.isFlagged(QStringLiteral("a")));
    EXPECT_TRUE(flags.isFlagged(QStringLiteral("b")));
    EXPECT_FALSE(flags.isFlagged(QStringLiteral("c")));
    EXPECT_EQ(notificationsAfterFrame(spy), 0);
}

} // namespace
} // namespace veyra
