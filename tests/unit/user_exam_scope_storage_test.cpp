/*
 * Checks how a user's selected exam ids are written to and read from one small INI file per user
 * in the settings folder under the documents folder. The user name is trimmed and turned into a
 * file name, and the name stored inside the file then decides whether a load may use it. Saving
 * throws when the file can't be written, while loading answers with nothing for a missing, foreign
 * or unusable file. The tests work on raw bytes through the helpers below, so the exact format is
 * pinned as well as the round trip.
 */
#include "services/user_exam_scope_storage.h"
#include "support/change_counter.h"
#include "support/test_app_context.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using veyra::UserExamScopeStorage;
using veyra::test::TestAppContext;

namespace {

QString settingsDir(const TestAppContext& test) {
    return test.documentsDir() + QStringLiteral("/user_settings");
}

// A file that can't be opened gives the same empty result as an empty file, so callers that need
// content check for it first.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Creates the parent folder when needed and truncates an existing file. A failed assertion leaves
// only this helper, not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reduces a load to its ids, with nullopt meaning that no record was returned. Any record that
// does come back must be marked as configured.
std::optional<QStringList> loadedIds(const QString& userName) {
    const std::optional<veyra::UserExamScopeRecord> record = UserExamScopeStorage::load(userName);
    if (!record) {
        return std::nullopt;
    }
    EXPECT_TRUE(record->configured);
    return record->scopeIds;
}

TEST(UserExamScopeStorage, WritesTheSixLinesToTheLetter) {
    TestAppContext test;
    // The ids are passed out of order, and the name is wrapped in a plain and an ideographic space
    // that must reach neither the file name nor the username line.
    UserExamScopeStorage::save({"9", "10", "b", "A", "张"}, QStringLiteral(" \u3000Alice "));
    const QByteArray bytes = readBytes(settingsDir(test) + QStringLiteral("/Alice.ini"));
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains('\r'));
    ASSERT_TRUE(bytes.endsWith('\n'));
    // The final line break is removed before splitting, since it would otherwise add an empty
    // seventh piece.
    const QStringList lines = QString::fromUtf8(bytes.chopped(1)).split(u'\n');
    ASSERT_EQ(lines.size(), 6) << bytes.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("; VeyraAPP 用户考试范围"));
    EXPECT_EQ(lines[1], QStringLiteral("[exam_scope]"));
    EXPECT_EQ(lines[2], QStringLiteral("username=Alice"));
    EXPECT_EQ(lines[3], QStringLiteral("configured=true"));
    // Ids compare as text, not as numbers: 10 comes before 9 because the character 1 sorts before
    // 9, and capital A comes before small b.
    EXPECT_EQ(lines[4], QStringLiteral("scope_ids=10,9,A,b,张")) << "sorted by code unit";
    // The fraction has three digits, or six when the current time has a microsecond part, so both
    // forms must match.
    static const QRegularExpression stamp(
        QStringLiteral(R"(^updated_at=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?$)"));
    EXPECT_TRUE(stamp.match(lines[5]).hasMatch()) << lines[5].toStdString();
}

TEST(UserExamScopeStorage, ReplacesTheWholeFileAndKeepsTheNameAsTyped) {
    TestAppContext test;
    UserExamScopeStorage::save({"1", "2", "3", "4", "5", "6", "7"}, QStringLiteral("李 四"));
    // An empty selection is still written, over a longer file, so any remains of the first save
    // would show up as extra text.
    UserExamScopeStorage::save({}, QStringLiteral("李 四"));
    // Two characters and the space between them each become an underscore, which gives three. The
    // text is split with its final line break, hence seven pieces for six lines.
    const QStringList lines =
        QString::fromUtf8(readBytes(settingsDir(test) + QStringLiteral("/___.ini"))).split(u'\n');
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[2], QStringLiteral("username=李 四"));
    EXPECT_EQ(lines[3], QStringLiteral("configured=false"));
    EXPECT_EQ(lines[4], QStringLiteral("scope_ids="));
    EXPECT_EQ(QDir(settingsDir(test)).entryList(QDir::Files), QStringList{"___.ini"})
        << "no temporary file is left behind";
}

TEST(UserExamScopeStorage, TemporaryFilesLeftByAKilledSaveAreIgnored) {
    TestAppContext test;
    UserExamScopeStorage::save({"16", "17"}, QStringLiteral("Alice"));
    const QString file = settingsDir(test) + QStringLiteral("/Alice.ini");
    // What a save killed before its rename leaves beside the file: another selection, whole or
    // cut off.
    const QByteArray leftover = UserExamScopeStorage::fileContent({"99"}, QStringLiteral("Alice"),
                                                                  std::chrono::system_clock::now());
    writeBytes(file + QStringLiteral(".Ab3dE9"), leftover);
    // Forty bytes end inside the section header: the title line takes 30 bytes with its line
    // break, which leaves ten for the header.
    writeBytes(file + QStringLiteral(".Zz0yX1"), leftover.left(40));
    EXPECT_EQ(loadedIds(QStringLiteral("Alice")), (QStringList{"16", "17"}));
    UserExamScopeStorage::save({"18"}, QStringLiteral("Alice"));
    EXPECT_EQ(loadedIds(QStringLiteral("Alice")), QStringList{"18"});
    EXPECT_EQ(readBytes(file + QStringLiteral(".Ab3dE9")), leftover) << "not read, not written";
}

TEST(UserExamScopeStorage, ABlankNameWritesAndReadsNothing) {
    TestAppContext test;
    UserExamScopeStorage::save({"1"}, QStringLiteral(" \t\u3000"));
    // Load and save accept a blank name quietly. Only asking for the path directly, as below,
    // raises the error.
    EXPECT_EQ(UserExamScopeStorage::load(QStringLiteral("  ")), std::nullopt);
    // Building a path creates the folder, so its absence shows that the save stopped before that
    // step.
    EXPECT_FALSE(QDir(settingsDir(test)).exists());
    try {
        UserExamScopeStorage::_iniFile(QStringLiteral(" "));
        FAIL() << "expected an argument error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "username is empty");
    }
}

TEST(UserExamScopeStorage, SanitisesEachCodeUnitOfTheName) {
    TestAppContext test;
    // White space at the ends is trimmed first, including the no-break space and the byte-order
    // mark, and then every UTF-16 unit other than ASCII letters, digits, dot, hyphen and
    // underscore becomes an underscore. The emoji is a surrogate pair, so u plus emoji gives u and
    // two underscores. Two dots stay as they are, and with the extension they name an ordinary
    // file.
    const struct {
        QString name;
        QString file;
    } cases[] = {
        {QStringLiteral("Alice"), QStringLiteral("Alice")},
        {QStringLiteral("\u00A0Alice \uFEFF"), QStringLiteral("Alice")},
        {QStringLiteral("a b"), QStringLiteral("a_b")},
        {QStringLiteral("x-y_z.1"), QStringLiteral("x-y_z.1")},
        {QStringLiteral("a/b\\c:d*"), QStringLiteral("a_b_c_d_")},
        {QStringLiteral("张三"), QStringLiteral("__")},
        {QStringLiteral("é"), QStringLiteral("_")},
        {QString::fromUtf8("u\xF0\x9F\x98\x80"), QStringLiteral("u__")},
        {QStringLiteral(".."), QStringLiteral("..")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UserExamScopeStorage::_iniFile(c.name),
                  settingsDir(test) + u'/' + c.file + QStringLiteral(".ini"))
            << c.name.toStdString();
    }
    EXPECT_TRUE(QDir(settingsDir(test)).exists()) << "the folder is created on the way";
}

TEST(UserExamScopeStorage, NamesSharingAFileAreToldApartByTheNameInside) {
    TestAppContext test;
    // Both names consist of two non-ASCII characters, so both map to a file named with two
    // underscores. The second save replaces the first user's selection, which that user then sees
    // as no selection at all.
    UserExamScopeStorage::save({"1"}, QStringLiteral("张三"));
    EXPECT_EQ(loadedIds(QStringLiteral("李四")), std::nullopt);
    EXPECT_EQ(loadedIds(QStringLiteral("张三")), QStringList{"1"});
    UserExamScopeStorage::save({"2"}, QStringLiteral("李四"));
    EXPECT_EQ(loadedIds(QStringLiteral("张三")), std::nullopt) << "overwritten by the other user";
    EXPECT_EQ(loadedIds(QStringLiteral("  李四 ")), QStringList{"2"});
}

// Only a runtime_error carrying the expected prefix passes. An exception outside that family, such
// as the invalid_argument for a blank name, isn't caught here and fails the test.
void expectSaveFailure() {
    try {
        UserExamScopeStorage::save({"1"}, QStringLiteral("Alice"));
        ADD_FAILURE() << "expected a write failure";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(u"考试范围设置保存失败："))
            << error.what();
    }
}

TEST(UserExamScopeStorage, WriteFailuresPropagate) {
    {
        TestAppContext test;
        // A plain file occupies the path of the settings folder, so the folder can't be created.
        writeBytes(test.documentsDir() + QStringLiteral("/user_settings"), "a file in the way");
        expectSaveFailure();
        EXPECT_EQ(UserExamScopeStorage::load(QStringLiteral("Alice")), std::nullopt);
    }
    {
        TestAppContext test;
        // A folder occupies the path of the INI file itself, so the settings folder exists but its
        // target can't be replaced.
        ASSERT_TRUE(QDir().mkpath(settingsDir(test) + QStringLiteral("/Alice.ini")));
        expectSaveFailure();
        EXPECT_EQ(UserExamScopeStorage::load(QStringLiteral("Alice")), std::nullopt);
    }
    {
        veyra::test::TestAppContextOptions withoutDocuments;
        // With no documents folder there is no place to build a path from, which must still
        // surface as the same kind of error.
        withoutDocuments.withDocumentsFolder = false;
        TestAppContext test(withoutDocuments);
        expectSaveFailure();
        EXPECT_EQ(UserExamScopeStorage::load(QStringLiteral("Alice")), std::nullopt);
    }
}

struct ReadCase {
    const char* what;
    QByteArray content;
    // Holds the ids in the order the load returns them, or nullopt when the content must be
    // refused as a whole.
    std::optional<QStringList> ids;
};

TEST(UserExamScopeStorage, ReadsLeniently) {
    // Each content is read for the user Alice. Keys end at the first equals sign, so s1=x survives
    // as an id. Pieces are trimmed, and blank or repeated ones are dropped: s1, blank, s2, s1,
    // blank becomes s1, s2. The user name and the value true ignore letter case, whereas section
    // and key names don't. Invalid UTF-8 anywhere refuses the file, even inside a comment.
    const ReadCase cases[] = {
        {"the written form",
         "; VeyraAPP \xE7\x94\xA8\n[exam_scope]\nusername=Alice\nconfigured=true\n"
         "scope_ids=s1,s2\nupdated_at=2025-03-07T14:05:09.123\n",
         QStringList{"s1", "s2"}},
        {"CR LF breaks", "[exam_scope]\r\nusername=Alice\r\nconfigured=true\r\nscope_ids=s1\r\n",
         QStringList{"s1"}},
        {"CR breaks", "[exam_scope]\rusername=Alice\rconfigured=true\rscope_ids=s1",
         QStringList{"s1"}},
        {"byte-order mark and white space",
         "\xEF\xBB\xBF  [ exam_scope ]\t\n \tusername = Alice\xE3\x80\x80\n configured\t=  true \n"
         "scope_ids =  s1 , s2\n",
         QStringList{"s1", "s2"}},
        {"any case of configured, blank and repeated pieces",
         "[exam_scope]\nusername=Alice\nconfigured=TRUE\nscope_ids= s1 , , s2 ,s1 ,\n",
         QStringList{"s1", "s2"}},
        {"the user name in another letter case",
         "[exam_scope]\nusername=aLICE\nconfigured=True\nscope_ids=s1\n", QStringList{"s1"}},
        {"comments, blank lines, lines without a key",
         "# c\n[exam_scope]\n\n; username=Bob\n#configured=false\nnonsense\n=s9\nusername=Alice\n"
         "configured=true\nscope_ids=s1=x,s2\nextra=1\nupdated_at=garbage\n",
         QStringList{"s1=x", "s2"}},
        {"lines outside the section are ignored, a second section resumes",
         "username=Alice\nconfigured=true\nscope_ids=s0\n[exam_scope]\nusername=Alice\n[other]\n"
         "configured=true\nscope_ids=s9\n[exam_scope]\nconfigured=true\nscope_ids=s1\n",
         QStringList{"s1"}},
        {"a later duplicate wins",
         "[exam_scope]\nusername=Alice\nconfigured=true\nscope_ids=s1\nscope_ids=s2\n",
         QStringList{"s2"}},
        {"configured false", "[exam_scope]\nusername=Alice\nconfigured=false\nscope_ids=s1\n",
         std::nullopt},
        {"configured missing", "[exam_scope]\nusername=Alice\nscope_ids=s1\n", std::nullopt},
        {"configured other than true", "[exam_scope]\nusername=Alice\nconfigured=1\nscope_ids=s1\n",
         std::nullopt},
        {"no ids", "[exam_scope]\nusername=Alice\nconfigured=true\nscope_ids= , ,\n", std::nullopt},
        {"someone else", "[exam_scope]\nusername=Alicia\nconfigured=true\nscope_ids=s1\n",
         std::nullopt},
        {"no user name", "[exam_scope]\nconfigured=true\nscope_ids=s1\n", std::nullopt},
        {"the section name is case-sensitive",
         "[Exam_Scope]\nusername=Alice\nconfigured=true\nscope_ids=s1\n", std::nullopt},
        {"keys are case-sensitive", "[exam_scope]\nusername=Alice\nconfigured=true\nScope_IDs=s1\n",
         std::nullopt},
        {"invalid UTF-8 in a comment",
         "; \xFF\n[exam_scope]\nusername=Alice\nconfigured=true\nscope_ids=s1\n", std::nullopt},
        {"a sequence cut off at the end",
         "[exam_scope]\nusername=Alice\nconfigured=true\nscope_ids=s1\n\xE7\x94", std::nullopt},
        {"an empty file", "", std::nullopt},
    };
    TestAppContext test;
    const QString path = settingsDir(test) + QStringLiteral("/Alice.ini");
    for (const ReadCase& c : cases) {
        // Every case overwrites the same file, so nothing carries over from the case before.
        writeBytes(path, c.content);
        EXPECT_EQ(loadedIds(QStringLiteral(" Alice ")), c.ids) << c.what;
    }
    QFile::remove(path);
    EXPECT_EQ(loadedIds(QStringLiteral("Alice")), std::nullopt) << "no file";
}

TEST(UserExamScopeStorage, ASavedSelectionLoadsBackSorted) {
    TestAppContext test;
    UserExamScopeStorage::save({"b", "a", "c"}, QStringLiteral("Alice"));
    EXPECT_EQ(loadedIds(QStringLiteral(" Alice")), (QStringList{"a", "b", "c"}));
}

TEST(UserExamScopeStorage, TimestampsAreLocalWithMicrosecondsWhenThereAreAny) {
    // Built from local time and converted to an instant, so the expected texts hold in whatever
    // time zone the test runs.
    const QDateTime local(QDate(2025, 3, 7), QTime(14, 5, 9, 123), Qt::LocalTime);
    const std::chrono::system_clock::time_point base{
        std::chrono::milliseconds(local.toMSecsSinceEpoch())};
    using std::chrono::microseconds;
    EXPECT_EQ(UserExamScopeStorage::updatedAtText(base), QStringLiteral("2025-03-07T14:05:09.123"));
    EXPECT_EQ(UserExamScopeStorage::updatedAtText(base + microseconds(456)),
              QStringLiteral("2025-03-07T14:05:09.123456"));
    // Five microseconds must be padded to 005; without the zeros the fraction would read as a
    // different value.
    EXPECT_EQ(UserExamScopeStorage::updatedAtText(base + microseconds(5)),
              QStringLiteral("2025-03-07T14:05:09.123005"));
    EXPECT_EQ(UserExamScopeStorage::updatedAtText(base + std::chrono::nanoseconds(999)),
              QStringLiteral("2025-03-07T14:05:09.123"))
        << "nanoseconds below a microsecond are dropped";
    // The last microsecond of a year: rounding up anywhere would carry into the next day and
    // change every field.
    const QDateTime midnight(QDate(2024, 12, 31), QTime(23, 59, 59, 999), Qt::LocalTime);
    EXPECT_EQ(UserExamScopeStorage::updatedAtText(
                  std::chrono::system_clock::time_point{
                      std::chrono::milliseconds(midnight.toMSecsSinceEpoch())} +
                  microseconds(999)),
              QStringLiteral("2024-12-31T23:59:59.999999"));
}

} // namespace
