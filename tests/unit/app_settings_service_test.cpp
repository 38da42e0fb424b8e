/*
 * Checks how the account and its selected exam scopes move between the service, the preferences
 * and a per-user ini file. The tests follow the path of a login: loadForUser() reads the file or
 * falls back to the preferences, revalidateScopeSelection() compares the result with the catalog,
 * and saveExamScope() stores a new choice. Each test first makes a TestAppContext, whose folders
 * and current context the helpers use. Change notifications wait for the end of a frame, so counts
 * are read after flushFrame().
 */
#include "services/app_settings_service.h"
#include "services/exam_scope_catalog.h"
#include "services/user_exam_scope_storage.h"
#include "support/change_counter.h"
#include "support/test_app_context.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using veyra::AppSettingsService;
using veyra::ExamScopeCatalog;
using veyra::Json;
using veyra::PreferencesStore;
using veyra::UserExamScopeStorage;
using veyra::test::ChangeCounter;
using veyra::test::TestAppContext;

namespace {

// Leaves 101, 102, 201, 301; category_2 is an empty category, itself a leaf.
const char* const catalogResponse = R"({"forensic_categories": [
    {"name": "法医类", "subfields": [
        {"name": "法医病理", "practice_scopes": [{"id": "101", "name": "死亡原因"},
                                                {"id": "102", "name": "死亡方式"}]},
        {"name": "法医临床", "practice_scopes": [{"id": "201", "name": "损伤程度"}]}]},
    {"name": "物证类", "subfields": [
        {"name": "文书", "practice_scopes": [{"id": "301", "name": "笔迹"}]}]},
    {"name": "空类别", "subfields": []}]})";

// Goes into the catalog of the moment, so it is called after the TestAppContext is made and again
// after a restart.
void installCatalog() {
    ExamScopeCatalog::instance().setFromApiResponse(Json::parse(catalogResponse));
}

// Looks up the current context on each call, so it stays right after restart(), which destroys the
// earlier context and its store.
PreferencesStore& prefs() {
    return veyra::AppContext::current().preferences();
}

QString iniPath(const TestAppContext& test, const QString& file) {
    return test.documentsDir() + QStringLiteral("/user_settings/") + file;
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The scope_ids line of a user's file, or nothing when there is no file.
std::optional<QString> storedIdsLine(const TestAppContext& test, const QString& file) {
    const QByteArray bytes = readBytes(iniPath(test, file));
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
        if (line.startsWith(u"scope_ids=")) {
            return line;
        }
    }
    // A file without the line gives an empty text, which differs from nullopt, the result for a
    // missing or empty file.
    return QString();
}

void writeIni(const TestAppContext& test, const QString& file, const QByteArray& content) {
    QDir().mkpath(test.documentsDir() + QStringLiteral("/user_settings"));
    QFile out(iniPath(test, file));
    // ASSERT_TRUE leaves only this helper, not the test that called it; the test is marked as
    // failed but goes on.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
}

// Writes the preferences directly, past the service, to set up what an earlier run may have left
// there.
void storeOldPrefs(const QString& account, bool configured, const QStringList& ids) {
    prefs().setString(QStringLiteral("login_account"), account);
    prefs().setBool(QStringLiteral("exam_scope_configured"), configured);
    prefs().setStringList(QStringLiteral("exam_scope_selected_ids"), ids);
}

void expectPrefs(const QString& account, bool configured, const QStringList& ids) {
    EXPECT_EQ(prefs().getString(QStringLiteral("login_account")), account);
    EXPECT_EQ(prefs().getBool(QStringLiteral("exam_scope_configured")), configured);
    EXPECT_EQ(prefs().getStringList(QStringLiteral("exam_scope_selected_ids")), ids);
}

// init() is run three times: with nothing stored, with stored values but no catalog, and with
// both. It only reads: the preferences keep even the ids it skips, no user file appears and no
// change is announced.
TEST(AppSettingsService, InitRestoresAccountAndFlagAndKeepsOnlyCurrentLeaves) {
    TestAppContext test;
    AppSettingsService& settings = AppSettingsService::instance();
    settings.init();
    EXPECT_EQ(settings.loginAccount(), QString());
    EXPECT_FALSE(settings.isExamScopeConfigured());
    EXPECT_TRUE(settings.selectedScopeIds().isEmpty());

    storeOldPrefs(QStringLiteral("alice"), true, {"101", "x", "101", "category_0", "201"});
    ChangeCounter changes(settings);
    settings.init();
    EXPECT_EQ(settings.loginAccount(), QStringLiteral("alice"));
    EXPECT_TRUE(settings.isExamScopeConfigured()) << "kept until the next login";
    EXPECT_TRUE(settings.selectedScopeIds().isEmpty()) << "no catalog at start-up";

    installCatalog();
    settings.init();
    // Of the five stored ids, x is unknown, category_0 has children and so is no leaf, and the
    // second 101 is a repeat; 101 and 201 remain in their stored order.
    EXPECT_EQ(settings.selectedScopeIds(), (QStringList{"101", "201"}));
    test.flushFrame();
    EXPECT_EQ(changes.count(), 0);
    expectPrefs(QStringLiteral("alice"), true, {"101", "x", "101", "category_0", "201"});
    EXPECT_FALSE(QDir(test.documentsDir() + QStringLiteral("/user_settings")).exists());
}

// The file wins over the 301 in the preferences, and its ids then replace it there. Its user name
// matches although it is written alice, and the login name is trimmed of plain and ideographic
// spaces.
TEST(AppSettingsService, LoadForUserReadsTheScopeFileWithoutCheckingOrNotifying) {
    TestAppContext test;
    installCatalog();
    storeOldPrefs(QStringLiteral("Alice"), true, {"301"});
    writeIni(test, QStringLiteral("Alice.ini"),
             "[exam_scope]\nusername=alice\nconfigured=true\nscope_ids=201,999,101\n");
    AppSettingsService& settings = AppSettingsService::instance();
    ChangeCounter changes(settings);
    settings.loadForUser(QStringLiteral("  Alice\u3000"));
    EXPECT_EQ(settings.loginAccount(), QStringLiteral("Alice"));
    // 999 is not in the catalog but stays until revalidation, and the file's order is kept.
    EXPECT_EQ(settings.selectedScopeIds(), (QStringList{"201", "999", "101"}));
    EXPECT_TRUE(settings.isExamScopeConfigured());
    expectPrefs(QStringLiteral("Alice"), true, {"201", "999", "101"});
    test.flushFrame();
    EXPECT_EQ(changes.count(), 0);
    // Titles are looked up in the catalog, so 999 has none and three ids give two titles.
    EXPECT_EQ(settings.selectedScopeTitles(), (QStringList{"损伤程度", "死亡原因"}));
}

// The stored ids are trimmed, blanks are dropped and the repeated 102 is kept once, giving 102,
// 101. The file gets them sorted, as 101,102.
TEST(AppSettingsService, AnOlderSelectionInThePreferencesMovesIntoTheScopeFileOnce) {
    TestAppContext test;
    installCatalog();
    storeOldPrefs(QStringLiteral("alice"), true, {" 102 ", "", "\u3000", "101", "102"});
    AppSettingsService& settings = AppSettingsService::instance();
    settings.loadForUser(QStringLiteral("alice"));
    EXPECT_EQ(settings.selectedScopeIds(), (QStringList{"102", "101"}));
    EXPECT_TRUE(settings.isExamScopeConfigured());
    expectPrefs(QStringLiteral("alice"), true, {"102", "101"});
    EXPECT_EQ(storedIdsLine(test, QStringLiteral("alice.ini")),
              QStringLiteral("scope_ids=101,102"));

    // From now on the file is the source, whatever the preferences say.
    storeOldPrefs(QStringLiteral("alice"), true, {"301"});
    settings.loadForUser(QStringLiteral("alice"));
    // The order 101, 102 proves that the file was read, as the first load had 102 first and the
    // preferences now hold 301.
    EXPECT_EQ(settings.selectedScopeIds(), (QStringList{"101", "102"}));
}

// Each row breaks one condition. Unlike the user name inside the file, the account in the
// preferences must match in case as well. A refused selection is also wiped from the preferences,
// which then belong to alice with no scopes.
TEST(AppSettingsService, ThePreferencesFallbackNeedsTheSameAccountAConfiguredFlagAndIds) {
    const struct {
        const char* what;
        QString account;
        bool configured;
        QStringList ids;
    } refused[] = {
        {"another account", QStringLiteral("bob"), true, {"101"}},
        {"the account in another case", QStringLiteral("Alice"), true, {"101"}},
        {"not configured", QStringLiteral("alice"), false, {"101"}},
        {"only blank ids", QStringLiteral("alice"), true, {" ", ""}},
    };
    for (const auto& c : refused) {
        // Made anew for each row, so that nothing stored by one row can help the next.
        TestAppContext test;
        installCatalog();
        storeOldPrefs(c.account, c.configured, c.ids);
        AppSettingsService& settings = AppSettingsService::instance();
        settings.loadForUser(QStringLiteral("alice"));
        EXPECT_TRUE(settings.selectedScopeIds().isEmpty()) << c.what;
        EXPECT_FALSE(settings.isExamScopeConfigured()) << c.what;
        expectPrefs(QStringLiteral("alice"), false, {});
        EXPECT_EQ(storedIdsLine(test, QStringLiteral("alice.ini")), std::nullopt) << c.what;
    }
}

// Both names have two characters that become underscores in the file name, so both users share
// __.ini. The username line inside tells them apart: the 301 saved for the other user is not taken
// over.
TEST(AppSettingsService, AScopeFileOfAnotherUserFallsBackToThePreferences) {
    TestAppContext test;
    installCatalog();
    UserExamScopeStorage::save({"301"}, QStringLiteral("李四"));
    storeOldPrefs(QStringLiteral("张三"), true, {"101"});
    AppSettingsService& settings = AppSettingsService::instance();
    settings.loadForUser(QStringLiteral("张三"));
    EXPECT_EQ(settings.selectedScopeIds(), QStringList{"101"});
    const QByteArray file = readBytes(iniPath(test, QStringLiteral("__.ini")));
    EXPECT_TRUE(file.contains("username=张三\n")) << "the moved selection replaced the file";
}

// The name trims to an empty account, which equals the empty account in the preferences, so the
// fallback applies. Loading, revalidating and saving then work on the preferences alone, because
// there is no user to name a file after.
TEST(AppSettingsService, ABlankUserNameTouchesNoScopeFile) {
    TestAppContext test;
    installCatalog();
    storeOldPrefs(QString(), true, {"101"});
    AppSettingsService& settings = AppSettingsService::instance();
    settings.loadForUser(QStringLiteral("   "));
    EXPECT_EQ(settings.loginAccount(), QString());
    EXPECT_EQ(settings.selectedScopeIds(), QStringList{"101"})
        << "the stored empty account matches";
    settings.revalidateScopeSelection();
    settings.saveExamScope({"201"});
    EXPECT_EQ(settings.selectedScopeIds(), QStringList{"201"});
    EXPECT_FALSE(QDir(test.documentsDir() + QStringLiteral("/user_settings")).exists());
}

// 999 is unknown and category_0 is no leaf, so 101 and 301 remain. Storage sorts the ids when it
// saves, which is why 101 comes first although 301 was passed first.
TEST(AppSettingsService, RevalidationDropsVanishedIdsFromBothStoresAndNotifies) {
    TestAppContext test;
    installCatalog();
    UserExamScopeStorage::save({"301", "999", "category_0", "101"}, QStringLiteral("alice"));
    AppSettingsService& settings = AppSettingsService::instance();
    settings.loadForUser(QStringLiteral("alice"));
    ChangeCounter changes(settings);
    settings.revalidateScopeSelection();
    EXPECT_EQ(settings.selectedScopeIds(), (QStringList{"101", "301"}));
    EXPECT_TRUE(settings.isExamScopeConfigured());
    expectPrefs(QStringLiteral("alice"), true, {"101", "301"});
    EXPECT_EQ(storedIdsLine(test, QStringLiteral("alice.ini")),
              QStringLiteral("scope_ids=101,301"));
    // The change is only scheduled at this point; the count rises when the frame ends.
    EXPECT_EQ(changes.count(), 0);
    test.flushFrame();
    EXPECT_EQ(changes.count(), 1);
}

// When no id survives, the selection and the flag are cleared in memory and in the preferences,
// but the file stays the same byte for byte and no change is announced. A later load can therefore
// still find the old ids.
TEST(AppSettingsService, RevalidationWithNothingLeftClearsTheFlagQuietlyAndKeepsTheFile) {
    TestAppContext test;
    installCatalog();
    UserExamScopeStorage::save({"998", "999"}, QStringLiteral("alice"));
    const QByteArray fileBefore = readBytes(iniPath(test, QStringLiteral("alice.ini")));
    AppSettingsService& settings = AppSettingsService::instance();
    settings.loadForUser(QStringLiteral("alice"));
    ChangeCounter changes(settings);
    settings.revalidateScopeSelection();
    EXPECT_TRUE(settings.selectedScopeIds().isEmpty());
    EXPECT_FALSE(settings.isExamScopeConfigured());
    expectPrefs(QStringLiteral("alice"), false, {});
    test.flushFrame();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(readBytes(iniPath(test, QStringLiteral("alice.ini"))), fileBefore);
}

TEST(AppSettingsService, RevalidationOfAnIntactSelectionRewritesTheFileOnly) {
    TestAppContext test;
    installCatalog();
    // A file in a looser form: a comment line, CRLF line ends, capitals in the user name and flag,
    // and a space after the comma. Loading must accept all of this.
    writeIni(
        test, QStringLiteral("alice.ini"),
        "; old\r\n[exam_scope]\r\nusername=ALICE\r\nconfigured=TRUE\r\nscope_ids=301, 101\r\n");
    AppSettingsService& settings = AppSettingsService::instance();
    settings.loadForUser(QStringLiteral("alice"));
    ChangeCounter changes(settings);
    settings.revalidateScopeSelection();
    // Nothing was dropped, so the selection keeps the order 301, 101 in memory while the rewritten
    // file has it sorted.
    EXPECT_EQ(settings.selectedScopeIds(), (QStringList{"301", "101"}));
    const QStringList lines =
        QString::fromUtf8(readBytes(iniPath(test, QStringLiteral("alice.ini")))).split(u'\n');
    // ASSERT ends the test here if the file is shorter, before the indexes below are used.
    ASSERT_EQ(lines.size(), 7);
    // The match covers the whole line, so the user name is now in the login's spelling and the
    // carriage return is gone.
    EXPECT_EQ(lines[2], QStringLiteral("username=alice"));
    EXPECT_EQ(lines[4], QStringLiteral("scope_ids=101,301"));
    test.flushFrame();
    EXPECT_EQ(changes.count(), 0);
}

// category_0 and field_0_0 have children and nowhere is unknown, so they are dropped; category_2
// has no children and counts as a leaf; the second 201 is a repeat. Memory and preferences keep
// the given order, 201, category_2, 101, and the file has the ids sorted as text.
TEST(AppSettingsService, SaveKeepsOnlyLeavesWritesBothStoresAndNotifiesAfterTheFrame) {
    TestAppContext test;
    installCatalog();
    AppSettingsService& settings = AppSettingsService::instance();
    settings.loadForUser(QStringLiteral("alice"));
    ChangeCounter changes(settings);
    settings.saveExamScope(
        {"category_0", "201", "nowhere", "category_2", "201", "field_0_0", "101"});
    EXPECT_EQ(settings.selectedScopeIds(), (QStringList{"201", "category_2", "101"}));
    EXPECT_TRUE(settings.isExamScopeConfigured());
    expectPrefs(QStringLiteral("alice"), true, {"201", "category_2", "101"});
    EXPECT_EQ(storedIdsLine(test, QStringLiteral("alice.ini")),
              QStringLiteral("scope_ids=101,201,category_2"));
    EXPECT_EQ(changes.count(), 0);
    test.flushFrame();
    EXPECT_EQ(changes.count(), 1);

    // Turning the notification off affects nothing else: the file still takes the new selection.
    settings.saveExamScope({"301"}, false);
    test.flushFrame();
    EXPECT_EQ(changes.count(), 1) << "notify = false";
    EXPECT_EQ(storedIdsLine(test, QStringLiteral("alice.ini")), QStringLiteral("scope_ids=301"));

    // No leaf is left, so the selection and flag are cleared. Unlike a revalidation that leaves
    // nothing, this does announce a change, taking the count from 1 to 2.
    settings.saveExamScope({"category_0", "nowhere"});
    EXPECT_TRUE(settings.selectedScopeIds().isEmpty());
    EXPECT_FALSE(settings.isExamScopeConfigured());
    expectPrefs(QStringLiteral("alice"), false, {});
    EXPECT_EQ(storedIdsLine(test, QStringLiteral("alice.ini")), QStringLiteral("scope_ids=301"))
        << "an empty selection leaves the file alone";
    test.flushFrame();
    EXPECT_EQ(changes.count(), 2);
}

// The selection and preferences are updated before the file is written, so both hold 101 when the
// exception arrives. The notification comes after the write and is not sent.
TEST(AppSettingsService, AFailedFileWriteReachesTheCallerAfterThePreferences) {
    TestAppContext test;
    installCatalog();
    AppSettingsService& settings = AppSettingsService::instance();
    settings.loadForUser(QStringLiteral("alice"));
    // A folder with the file's name makes opening it for writing fail. It is created after the
    // login, which therefore finds no file.
    ASSERT_TRUE(QDir().mkpath(iniPath(test, QStringLiteral("alice.ini"))));
    ChangeCounter changes(settings);
    EXPECT_THROW(settings.saveExamScope({"101"}), std::runtime_error);
    EXPECT_EQ(settings.selectedScopeIds(), QStringList{"101"});
    expectPrefs(QStringLiteral("alice"), true, {"101"});
    test.flushFrame();
    EXPECT_EQ(changes.count(), 0);
}

// Logging out removes the keys from the preferences rather than storing empty values, hence
// contains() below. With those gone, the second login can get 102 and 301 only from the file.
TEST(AppSettingsService, ClearingTheAccountKeepsTheScopeFileForTheNextLogin) {
    TestAppContext test;
    installCatalog();
    AppSettingsService& settings = AppSettingsService::instance();
    settings.loadForUser(QStringLiteral("alice"));
    settings.saveExamScope({"102", "301"});
    // Lets the notification of the save go out first, so that the counter sees only the one from
    // clearing the account.
    test.flushFrame();
    ChangeCounter changes(settings);
    settings.clearLoginAccount();
    EXPECT_EQ(settings.loginAccount(), QString());
    EXPECT_TRUE(settings.selectedScopeIds().isEmpty());
    EXPECT_FALSE(settings.isExamScopeConfigured());
    for (const char* key : {"login_account", "exam_scope_configured", "exam_scope_selected_ids"}) {
        EXPECT_FALSE(prefs().contains(QString::fromLatin1(key))) << key;
    }
    EXPECT_EQ(changes.count(), 0);
    test.flushFrame();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(storedIdsLine(test, QStringLiteral("alice.ini")),
              QStringLiteral("scope_ids=102,301"));

    settings.loadForUser(QStringLiteral("alice"));
    EXPECT_EQ(settings.selectedScopeIds(), (QStringList{"102", "301"}));
}

// A caller may keep a selection it was given across a later save or a logout; neither changes the
// list already handed out.
TEST(AppSettingsService, HandedOutSelectionsAreCopies) {
    TestAppContext test;
    installCatalog();
    AppSettingsService& settings = AppSettingsService::instance();
    settings.loadForUser(QStringLiteral("alice"));
    settings.saveExamScope({"101", "102"});
    const QStringList before = settings.selectedScopeIds();
    settings.saveExamScope({"301"});
    EXPECT_EQ(before, (QStringList{"101", "102"}));
    settings.clearLoginAccount();
    EXPECT_EQ(before, (QStringList{"101", "102"}));
}

// The ids are read from the file without being checked, so field_0_0 and 999 are in the selection
// but give no title. The other two follow the selection's order, 301 before 102, not the
// catalog's.
TEST(AppSettingsService, TitlesFollowTheSelectionAndSkipIdsOutsideTheCatalog) {
    TestAppContext test;
    installCatalog();
    writeIni(test, QStringLiteral("alice.ini"),
             "[exam_scope]\nusername=alice\nconfigured=true\nscope_ids=301,field_0_0,999,102\n");
    AppSettingsService& settings = AppSettingsService::instance();
    settings.loadForUser(QStringLiteral("alice"));
    EXPECT_EQ(settings.selectedScopeTitles(), (QStringList{"笔迹", "死亡方式"}));
    // Titles are looked up on each call and not stored, so emptying the catalog empties them at
    // once, though nothing changed the selection.
    ExamScopeCatalog::instance().clear();
    EXPECT_TRUE(settings.selectedScopeTitles().isEmpty());
}

TEST(AppSettingsService, ARestartOverTheSameFoldersComesBackToTheSameSelection) {
    TestAppContext test;
    installCatalog();
    AppSettingsService::instance().loadForUser(QStringLiteral("alice"));
    AppSettingsService::instance().revalidateScopeSelection();
    AppSettingsService::instance().saveExamScope({"201", "101"});

    // The new context has the same folders but an empty catalog, as after a program start.
    test.restart();
    AppSettingsService& settings = AppSettingsService::instance();
    settings.init();
    EXPECT_EQ(settings.loginAccount(), QStringLiteral("alice"));
    EXPECT_TRUE(settings.isExamScopeConfigured());
    // The ids are still stored, but init() keeps only leaves of the catalog, which has none yet;
    // the flag alone comes back.
    EXPECT_TRUE(settings.selectedScopeIds().isEmpty());

    installCatalog();
    settings.loadForUser(QStringLiteral("alice"));
    settings.revalidateScopeSelection();
    // Saved as 201, 101 but read back sorted, since the login takes the file and not the
    // preferences, where the given order was kept.
    EXPECT_EQ(settings.selectedScopeIds(), (QStringList{"101", "201"})) << "the file's order";
    EXPECT_TRUE(settings.isExamScopeConfigured());
    expectPrefs(QStringLiteral("alice"), true, {"101", "201"});
}

} // namespace
