/*
 * Runs exports and imports against the real services over a test profile. The usual path is to
 * start a profile, fill it with sample progress, export it to a file, start another profile and
 * import the file there, then look at the services, the preferences and the folders on disk.
 * Import works in two stages: exam files are staged first, and a pending key in the preferences
 * marks the point after which the import has to be finished rather than dropped. The services are
 * singletons over the current context, so a profile has to be started before they are used.
 */
#include "data/json_value.h"
#include "platform/preferences_store.h"
#include "services/app_settings_service.h"
#include "services/backup_service.h"
#include "services/exam_scope_catalog.h"
#include "services/practice_progress_service.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"
#include "services/review_schedule_service.h"
#include "services/stored_services.h"
#include "services/timed_exam_service.h"
#include "services/user_exam_scope_storage.h"
#include "support/sample_progress.h"
#include "support/test_app_context.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

using namespace veyra;
using namespace std::chrono_literals;

namespace {

const char* const catalogResponse = R"({"forensic_categories": [
    {"name": "法医类", "subfields": [
        {"name": "法医病理", "practice_scopes": [{"id": "101", "name": "死亡原因"},
                                                {"id": "102", "name": "死亡方式"}]},
        {"name": "法医临床", "practice_scopes": [{"id": "201", "name": "损伤程度"}]}]}]})";

const QString password = QStringLiteral("pw-秘密-7319");

// One candidate's profile after a login: the catalog, the services, the scopes chosen.
class BackupServiceTest : public ::testing::Test {
protected:
    // Calling this a second time in a test gives an empty profile in a new context, so what was
    // exported earlier can return only through the file. The file itself survives because its
    // folder belongs to the fixture and not to the context.
    void startProfile(const QString& account, const QStringList& scopes) {
        app.reset();
        app.emplace(options());
        ExamScopeCatalog::instance().setFromApiResponse(Json::parse(catalogResponse));
        // BackupService::init() comes before initStoredServices(), so an import left over from the
        // last run is settled before the other services are initialised.
        BackupService::instance().init();
        initStoredServices(AppContext::current());
        AppSettingsService::instance().loadForUser(account);
        AppSettingsService::instance().saveExamScope(scopes);
        PreferencesStore& prefs = AppContext::current().preferences();
        // These values are planted so that the export test can search for them. The two passwords
        // go through the protected setter and the other two as plain strings, which covers both
        // ways of storing.
        prefs.setProtectedString(QStringLiteral("auth_password"), password);
        prefs.setProtectedString(QStringLiteral("login_form_password"), password);
        prefs.setString(QStringLiteral("auth_catalog_json"),
                        QStringLiteral("catalog-of-") + account);
        prefs.setString(QStringLiteral("session_token"), QStringLiteral("token-4421"));
    }
    // The same profile at its next start.
    void restart() {
        // No login follows, so what the services show afterwards has to come from what the profile
        // stored. The calls keep the order of startProfile().
        app->restart();
        ExamScopeCatalog::instance().setFromApiResponse(Json::parse(catalogResponse));
        BackupService::instance().init();
        initStoredServices(AppContext::current());
    }
    test::TestAppContextOptions options() {
        test::TestAppContextOptions options;
        // The clock is read through the fixture on each call, so the context must not outlive the
        // fixture's clock member.
        options.examClock = [this] { return clock; };
        return options;
    }
    QString exportedFile(const QString& name) {
        const QString path = files.filePath(name);
        BackupService::instance().exportTo(path);
        return path;
    }
    static BackupFile read(const QString& path) {
        auto read = BackupService::readFile(path);
        // ASSERT cannot be used in a function that returns a value. A refused file is recorded as
        // a failure, and the empty backup lets the test run on without std::get throwing.
        EXPECT_TRUE(std::holds_alternative<BackupFile>(read));
        return std::holds_alternative<BackupFile>(read) ? std::get<BackupFile>(read) : BackupFile{};
    }
    // Fetched anew on each call, since a reference kept across startProfile() would point into the
    // old context.
    static PreferencesStore& prefs() { return AppContext::current().preferences(); }

    // The wall time is the same number that the export test expects as the creation time. Members
    // are destroyed in reverse order, so the context goes first, while the clock it reads and the
    // folder still exist.
    ExamClockReading clock{1h, std::chrono::system_clock::time_point(1797411600000ms)};
    QTemporaryDir files;
    std::optional<test::TestAppContext> app;
};

} // namespace

TEST_F(BackupServiceTest, TheFileHoldsEveryKindAndNoPasswordOrToken) {
    startProfile(QStringLiteral("alice"), {QStringLiteral("101"), QStringLiteral("201")});
    // The argument becomes the prefix of the question ids, so samples made with x and y share no
    // question and their counts can be added up.
    test::makeSampleProgress(QStringLiteral("x"));
    const QString path = exportedFile(QStringLiteral("a.veyrabackup"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const char* secret : {"auth_password", "login_form_password", "auth_catalog_json",
                               "catalog-of-alice", "session_token", "token-4421"}) {
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    }
    EXPECT_FALSE(bytes.contains(password.toUtf8()));
    // This reads the stored form of the password without unsealing it. The check that it is not
    // empty shows that there was something to leak; a missing value would become an empty string
    // here.
    const QByteArray sealed =
        prefs().getString(QStringLiteral("auth_password")).value_or(QString()).toUtf8();
    EXPECT_FALSE(sealed.isEmpty());
    EXPECT_FALSE(bytes.contains(sealed)) << "not even sealed";

    const BackupFile backup = read(path);
    EXPECT_EQ(backup.account, QStringLiteral("alice"));
    EXPECT_EQ(backup.createdAtMs, 1797411600000);
    const BackupContent& content = backup.content;
    // The subject was never switched in this profile, so the file holds none instead of a default.
    EXPECT_EQ(content.trainingSubject, std::nullopt);
    EXPECT_EQ(content.scopeIds, (QStringList{"101", "201"}));
    EXPECT_EQ(content.sessions.keys(), (QStringList{"practice_session_flagged_legal",
                                                    "practice_session_mockExam_professional",
                                                    "practice_session_sequential_legal"}));
    EXPECT_EQ(content.wrongIds, (QStringList{"x-w", "xa-t0"}));
    // x-gone was removed from the book: it is missing from the wrong ids but keeps its record, so
    // a merge elsewhere can still see the removal.
    EXPECT_EQ(content.wrongBookRecords.keys(), (QStringList{"x-gone", "x-w", "xa-t0"}));
    EXPECT_EQ(content.flaggedIds, QStringList{"x-r"});
    EXPECT_EQ(content.notes.value(QStringLiteral("x-w")), QStringLiteral("笔记：x"));
    // Every question that entered the book is scheduled for review.
    EXPECT_EQ(content.reviewSchedule.keys(), (QStringList{"x-gone", "x-w", "xa-t0"}));
    EXPECT_TRUE(content.currentAttempt.has_value());
    EXPECT_EQ(content.timedExamChoices.size(), 4);
    // The two timed exams are the handed-in one and the one still open. They take three files,
    // because the handed-in one has both a summary and a review.
    EXPECT_EQ(content.counts(), (BackupKindCounts{3, 2, 1, 1, 2, 3}));
    EXPECT_EQ(content.timedExamFiles.size(), 3) << "a summary, its review and the open paper";
    EXPECT_EQ(BackupService::defaultFileName(QDate(2027, 1, 4)),
              QStringLiteral("Veyra 备份 2027-01-04.veyrabackup"));
}

TEST_F(BackupServiceTest, ReplacingIntoAnotherProfileGivesEveryKindBackInTheServices) {
    startProfile(QStringLiteral("alice"), {QStringLiteral("101"), QStringLiteral("201")});
    test::makeSampleProgress(QStringLiteral("x"));
    // Without this switch the file would hold no subject, and the replacement of the subject could
    // not be checked below.
    PracticeProgressService::instance().toggleTrainingSubject();
    const QString path = exportedFile(QStringLiteral("a.veyrabackup"));
    const BackupContent exported = read(path).content;

    // The same account with a new profile: other scopes and other progress, so whatever is left of
    // y after the import is a fault of the replacement.
    startProfile(QStringLiteral("alice"), {QStringLiteral("102")});
    test::makeSampleProgress(QStringLiteral("y"));
    const BackupFile backup = read(path);
    const BackupImportPreview preview = BackupService::instance().preview(backup);
    EXPECT_FALSE(preview.fromAnotherAccount());
    EXPECT_EQ(preview.inFile, (BackupKindCounts{3, 2, 1, 1, 2, 3}));
    // Everything of y goes, everything of x comes: the three sessions change, the three
    // questions of each side's book and ledger, one flag each, one note each, each side's
    // handed-in paper and the paper being answered (one, replaced), three schedule entries each.
    EXPECT_EQ(preview.changedByReplace, (BackupKindCounts{3, 6, 2, 2, 3, 6}));

    // This delivers the notifications still waiting from the sample progress before the counter is
    // connected. The later count of 1 then belongs to the import alone and shows that it reports
    // all its changes together.
    app->flushFrame();
    int notified = 0;
    QObject::connect(&PracticeProgressService::instance(), &Observable::changed,
                     [&notified] { ++notified; });
    BackupService::instance().import(backup, BackupImportMode::replace);
    app->flushFrame();
    EXPECT_EQ(notified, 1);

    // Comparing the gathered content covers each kind at once; the checks after it ask the
    // services themselves, which could still hold old values in memory.
    EXPECT_EQ(BackupService::instance().gather().content, exported);
    const PracticeProgressService& progress = PracticeProgressService::instance();
    EXPECT_EQ(progress.trainingSubject(), TrainingSubject::professional);
    EXPECT_EQ(progress.wrongIds(), (QStringList{"x-w", "xa-t0"}));
    EXPECT_EQ(progress.session(PracticeMode::sequential, TrainingSubject::legal).records.size(), 2);
    EXPECT_EQ(progress.removedFromWrongBook().size(), 1);
    EXPECT_EQ(QuestionFlagService::instance().flaggedIds(), QStringList{"x-r"});
    EXPECT_EQ(QuestionNoteService::instance().note(QStringLiteral("x-w")),
              QStringLiteral("笔记：x"));
    // The old note must be gone from the service and the old schedule entry from the preferences,
    // otherwise the replacement would have been a merge.
    EXPECT_FALSE(QuestionNoteService::instance().hasNote(QStringLiteral("y-w")));
    EXPECT_FALSE(prefs().contains(QStringLiteral("review_schedule_y-w")));
    const TimedExamService& timed = TimedExamService::instance();
    ASSERT_EQ(timed.history().size(), 1);
    EXPECT_EQ(timed.record(timed.history().at(0).id)->review->questions.at(0).id(),
              QStringLiteral("xa-t0"));
    ASSERT_TRUE(timed.hasAttempt());
    EXPECT_EQ(timed.attemptQuestions().at(0).id(), QStringLiteral("xb-t0"));
    // Not only the open paper comes back but also the answer already given to its second question.
    EXPECT_EQ(timed.attempt().answerAt(1), QStringList{QStringLiteral("B")});
    EXPECT_EQ(AppSettingsService::instance().selectedScopeIds(), (QStringList{"101", "201"}));
    // The chosen scopes are kept in two places, the settings and a store for each account, and the
    // import has to bring both up to date.
    EXPECT_EQ(UserExamScopeStorage::load(QStringLiteral("alice"))->scopeIds,
              (QStringList{"101", "201"}));
    // When import() returns, the pending key and the staging folder are both gone, so the next
    // start finds nothing to finish.
    EXPECT_FALSE(prefs().contains(BackupService::pendingKey));
    EXPECT_FALSE(QDir(BackupService::instance().stagingFolder()).exists());
    EXPECT_EQ(prefs().getProtectedString(QStringLiteral("auth_password")), password)
        << "what a backup does not carry stays";

    // Starting again drops what was only in memory, so equal content now proves that the import
    // reached the stores.
    restart();
    EXPECT_EQ(BackupService::instance().gather().content, exported) << "and it is durable";
}

TEST_F(BackupServiceTest, MergingKeepsBothSidesAndTheOwnNote) {
    startProfile(QStringLiteral("alice"), {QStringLiteral("101")});
    test::makeSampleProgress(QStringLiteral("x"));
    // Both profiles have a note under this id with different texts, which is the only overlap in
    // notes between the two samples.
    QuestionNoteService::instance().setNote(QStringLiteral("both"), QStringLiteral("备份里的"));
    const QString path = exportedFile(QStringLiteral("a.veyrabackup"));

    startProfile(QStringLiteral("bob"), {QStringLiteral("201")});
    test::makeSampleProgress(QStringLiteral("y"));
    QuestionNoteService::instance().setNote(QStringLiteral("both"), QStringLiteral("本机的"));
    const BackupFile backup = read(path);
    const BackupImportPreview preview = BackupService::instance().preview(backup);
    EXPECT_TRUE(preview.fromAnotherAccount());
    EXPECT_EQ(preview.fileAccount, QStringLiteral("alice"));
    EXPECT_EQ(preview.signedInAccount, QStringLiteral("bob"));
    // x's sessions join y's three (the same keys, new answers), x's two wrong questions and its
    // removed one come, one flag, x's note (not "both"), x's handed-in paper (y's paper being
    // answered stays), x's three schedule entries.
    EXPECT_EQ(preview.changedByMerge, (BackupKindCounts{3, 3, 1, 1, 1, 3}));

    BackupService::instance().import(backup, BackupImportMode::merge);
    // Own entries come first and the file's are added behind them. x-gone is not in the list,
    // because only its removal record was taken over.
    EXPECT_EQ(PracticeProgressService::instance().wrongIds(),
              (QStringList{"y-w", "ya-t0", "x-w", "xa-t0"}));
    // Each sample answered two other questions in this session, so the merged one has four.
    EXPECT_EQ(PracticeProgressService::instance()
                  .session(PracticeMode::sequential, TrainingSubject::legal)
                  .records.size(),
              4);
    EXPECT_EQ(QuestionFlagService::instance().flaggedIds(), (QStringList{"y-r", "x-r"}));
    EXPECT_EQ(QuestionNoteService::instance().note(QStringLiteral("both")),
              QStringLiteral("本机的"));
    EXPECT_EQ(QuestionNoteService::instance().note(QStringLiteral("x-w")),
              QStringLiteral("笔记：x"));
    EXPECT_TRUE(prefs().contains(QStringLiteral("review_schedule_x-w")));
    EXPECT_TRUE(prefs().contains(QStringLiteral("review_schedule_y-w")));
    // Both handed-in exams are kept, but only one paper can be open, and the own one stays.
    EXPECT_EQ(TimedExamService::instance().history().size(), 2);
    ASSERT_TRUE(TimedExamService::instance().hasAttempt());
    EXPECT_EQ(TimedExamService::instance().attemptQuestions().at(0).id(), QStringLiteral("yb-t0"));
    EXPECT_EQ(AppSettingsService::instance().selectedScopeIds(), (QStringList{"201", "101"}));
    // Importing another account's file brings its progress but does not change who is signed in.
    EXPECT_EQ(AppSettingsService::instance().loginAccount(), QStringLiteral("bob"));

    // Merging the same file again changes nothing more.
    EXPECT_EQ(BackupService::instance().preview(backup).changedByMerge, BackupKindCounts{});
}

TEST_F(BackupServiceTest, AnImportThatCannotBeginChangesNothing) {
    startProfile(QStringLiteral("alice"), {QStringLiteral("101")});
    test::makeSampleProgress(QStringLiteral("x"));
    const BackupFile backup = read(exportedFile(QStringLiteral("a.veyrabackup")));
    startProfile(QStringLiteral("alice"), {QStringLiteral("101")});
    test::makeSampleProgress(QStringLiteral("y"));
    // Taken after the second sample was made, so the comparison at the end is with y's progress
    // and would show even a partly applied import.
    const BackupContent before = BackupService::instance().gather().content;
    // The staging folder's place is taken by a file, so no staged file can be written.
    QFile blocker(BackupService::instance().stagingFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    try {
        BackupService::instance().import(backup, BackupImportMode::replace);
        // Without this line the test would pass if import() did not throw. An exception of another
        // type is not caught here and fails the test too.
        ADD_FAILURE() << "the import went through";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromStdString(error.what()), QStringLiteral("导入备份失败，数据未改动"));
    }
    EXPECT_EQ(BackupService::instance().gather().content, before);
    // A key left behind would make the next start try to finish an import whose files were never
    // staged.
    EXPECT_FALSE(prefs().contains(BackupService::pendingKey));
}

TEST_F(BackupServiceTest, AtStartAnImportCutOffIsFinishedOrThrownAway) {
    startProfile(QStringLiteral("alice"), {QStringLiteral("101")});
    const QString staging = BackupService::instance().stagingFolder();
    const QString folder = BackupService::instance().timedExamFolder();
    // ASSERT inside the lambda leaves only the lambda, not the test. The parent folder is created
    // first, because opening a file does not create it, and the staging folder does not exist
    // between the cases.
    const auto writeFile = [](const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };

    // Cut off before its moment: the staged files go, nothing else changes.
    writeFile(staging + QStringLiteral("/n.summary.json"), "new");
    writeFile(folder + QStringLiteral("/old.summary.json"), "old");
    restart();
    EXPECT_FALSE(QDir(staging).exists());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/old.summary.json")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/n.summary.json")));

    // Cut off after it, with one file moved already: the rest is moved, the old file removed,
    // the scope file written, the record cleared.
    writeFile(staging + QStringLiteral("/n.summary.json"), "new");
    writeFile(folder + QStringLiteral("/m.review.json"), "moved before the cut");
    // The key holds the names of the files to remove, so the old ones can still be found after a
    // restart. The second name points outside the folder, and its presence must not stop the rest
    // from being finished.
    prefs().setString(BackupService::pendingKey,
                      QStringLiteral("{\"remove\":[\"old.summary.json\",\"../x.summary.json\"]}"));
    // The preference already has the new scope 102, while the account's own store still has 101
    // from the login. Finishing the import has to copy it over, which the last check of this test
    // looks at.
    prefs().setStringList(QStringLiteral("exam_scope_selected_ids"), {QStringLiteral("102")});
    restart();
    EXPECT_FALSE(QDir(staging).exists());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/old.summary.json")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/n.summary.json")));
    // This file was moved before the cut and is no longer staged. It must not be taken for a
    // leftover, since only names on the list are to be removed.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/m.review.json")));
    EXPECT_FALSE(prefs().contains(BackupService::pendingKey));
    EXPECT_EQ(UserExamScopeStorage::load(QStringLiteral("alice"))->scopeIds, QStringList{"102"});
}

TEST_F(BackupServiceTest, ABackupWithoutAnActiveSubjectLeavesTheOwnOne) {
    startProfile(QStringLiteral("alice"), {QStringLiteral("101")});
    const BackupFile backup = read(exportedFile(QStringLiteral("fresh.veyrabackup")));
    ASSERT_FALSE(backup.content.trainingSubject.has_value());
    startProfile(QStringLiteral("alice"), {QStringLiteral("101")});
    // The own subject is moved away from the starting one, so an import that reset it would show
    // as a difference.
    PracticeProgressService::instance().toggleTrainingSubject();

    // Even replace leaves the subject alone when the file has none. The second check after the
    // restart makes sure that the stored value was kept too, not just the one in memory.
    BackupService::instance().import(backup, BackupImportMode::replace);
    EXPECT_EQ(PracticeProgressService::instance().trainingSubject(), TrainingSubject::professional);
    restart();
    EXPECT_EQ(PracticeProgressService::instance().trainingSubject(), TrainingSubject::professional);
}
