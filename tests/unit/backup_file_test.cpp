/*
 * Checks the byte form of a backup: a filled BackupFile goes through toBytes() and fromBytes() and
 * must come back equal, while a tampered one must be refused for the right reason. fromBytes()
 * answers with a variant, so the tests check which alternative it holds before taking it out. The
 * sample from everyKind() is the base of the tampered files, which are edited either as JSON or as
 * raw bytes. An edit that passes through resigned() has a matching checksum, so its refusal comes
 * from the form of the file and not from the digest.
 */
#include "data/json_value.h"
#include "services/backup_file.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace veyra;

namespace {

BackupFile everyKind() {
    BackupContent content;
    content.trainingSubject = QStringLiteral("professional");
    content.scopeIds = {QStringLiteral("101"), QStringLiteral("201")};
    content.sessions.insert(QStringLiteral("practice_session_review_legal"),
                            QStringLiteral("{\"currentIndex\":2,\"records\":{}}"));
    content.sessions.insert(QStringLiteral("practice_session_flagged_professional"),
                            QStringLiteral("{\"currentIndex\":0,\"records\":{}}"));
    // The ids stand out of sorted order, so a writer or reader that sorted them would fail the
    // comparison.
    content.wrongIds = {QStringLiteral("q2"), QStringLiteral("q1")};
    content.wrongBookRecords.insert(QStringLiteral("q1"),
                                    QStringLiteral("{\"addedAt\":5,\"wrongCount\":1}"));
    content.flaggedIds = {QStringLiteral("q9")};
    // The line break, the quotes and the backslash need JSON escapes, and the full-width space at
    // the end would be lost if notes were trimmed.
    content.notes.insert(QStringLiteral("q1"), QStringLiteral("第一行\n\"引号\" \\ 与 \u3000"));
    content.reviewSchedule.insert(QStringLiteral("q1"), QStringLiteral("{\"step\":3}"));
    content.currentAttempt = QStringLiteral("{\"id\":\"t1\"}");
    content.timedExamChoices.insert(QStringLiteral("timed_exam_choice_subject"),
                                    QStringLiteral("legal"));
    content.timedExamFiles.insert(QStringLiteral("t0.summary.json"), QByteArray("{\"id\":\"t0\"}"));
    // The length is given because the first byte is zero, where a plain C string would end. 18
    // counts the 17 characters and the literal's closing zero byte.
    content.timedExamFiles.insert(QStringLiteral("t1.paper.json"),
                                  QByteArray("\x00\xff not even UTF-8", 18));
    return BackupFile{QStringLiteral("考生-1"), 1797411600000, content};
}

// The file with its checksum taken again over what is there, as the writer takes it: a file
// whose form is wrong but whose checksum matches.
QByteArray resigned(Json json) {
    // The checksum cannot cover itself, so it is taken out before the remaining members are hashed
    // and put back afterwards.
    json.erase("checksum");
    const std::string text = json.dump();
    json["checksum"] =
        QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    return QByteArray::fromStdString(json.dump());
}

Json parsed(const QByteArray& bytes) {
    return Json::parse(bytes.toStdString());
}

} // namespace

TEST(BackupFileTest, EveryKindReadsBackAsWritten) {
    const BackupFile file = everyKind();
    const QByteArray bytes = file.toBytes();
    const auto read = BackupFile::fromBytes(bytes);
    ASSERT_TRUE(std::holds_alternative<BackupFile>(read));
    EXPECT_EQ(std::get<BackupFile>(read), file);
    // Writing what was read must give the same bytes again, which also catches a change that
    // comparing the two objects would not show.
    EXPECT_EQ(std::get<BackupFile>(read).toBytes(), bytes);
    EXPECT_TRUE(bytes.startsWith("{\"format\":\"veyra-backup\",\"version\":1,"));

    const BackupKindCounts counts = file.content.counts();
    // In order: two sessions, two wrong questions, one flag, one note, two timed exams and one
    // schedule entry. The two exams are t0 with its summary and t1, the attempt still open; t1's
    // paper file adds no third.
    EXPECT_EQ(counts, (BackupKindCounts{2, 2, 1, 1, 2, 1}));
}

TEST(BackupFileTest, AnEmptyProgressIsABackupToo) {
    // Time 0 is the lower edge: it is accepted here, while -1 is refused in the next test. The
    // account name may be empty too.
    const BackupFile empty{QString(), 0, {}};
    const auto read = BackupFile::fromBytes(empty.toBytes());
    ASSERT_TRUE(std::holds_alternative<BackupFile>(read));
    EXPECT_EQ(std::get<BackupFile>(read), empty);
}

TEST(BackupFileTest, FilesThatAreNotWhatTheySayAreRefused) {
    const QByteArray good = everyKind().toBytes();
    const Json json = parsed(good);
    const auto with = [&json](const char* member, Json value) {
        Json changed = json;
        changed[member] = std::move(value);
        return resigned(changed);
    };
    const auto withContent = [&json](const char* member, Json value) {
        Json changed = json;
        changed["content"][member] = std::move(value);
        return resigned(changed);
    };
    QByteArray flipped = good;
    // This overwrites one byte of a three-byte UTF-8 character, so the text is no longer valid
    // UTF-8 either.
    flipped[flipped.indexOf("第一行")] = 'X';
    QByteArray otherAccount = good;
    // Both names have the same length and the JSON stays well formed, so only the checksum can
    // show this change.
    otherAccount.replace("考生-1", "考生-2");
    Json unsigned_ = json;
    unsigned_.erase("checksum");

    // Without the veyra-backup format a file is notABackup; with it, a broken one is damaged. The
    // first 30 bytes end inside the word "version", so the format has to be recognised even where
    // the JSON cannot be parsed. The largest unsigned 64-bit version must still be tooNew,
    // although it would turn into -1 if it were read as a signed number.
    const struct {
        const char* what;
        QByteArray bytes;
        BackupRefusal refusal;
    } cases[] = {
        {"nothing", QByteArray(), BackupRefusal::notABackup},
        {"plain text", "备份", BackupRefusal::notABackup},
        {"a JSON array", "[1,2]", BackupRefusal::notABackup},
        {"another program's JSON", R"({"format":"keepass","version":1})",
         BackupRefusal::notABackup},
        {"no format", R"({"version":1})", BackupRefusal::notABackup},
        {"cut off", good.left(good.size() / 2), BackupRefusal::damaged},
        {"cut off after the format", good.left(30), BackupRefusal::damaged},
        {"a changed note", flipped, BackupRefusal::damaged},
        {"another account written in", otherAccount, BackupRefusal::damaged},
        {"no checksum", QByteArray::fromStdString(unsigned_.dump()), BackupRefusal::damaged},
        {"a later version", with("version", 2), BackupRefusal::tooNew},
        {"a far later version", with("version", 18446744073709551615ULL), BackupRefusal::tooNew},
        {"version 0", with("version", 0), BackupRefusal::damaged},
        {"version as text", with("version", "1"), BackupRefusal::damaged},
        {"a time before 1970", with("created_at", -1), BackupRefusal::damaged},
        {"a time after 2100", with("created_at", 4102444800001), BackupRefusal::damaged},
        {"an unknown member beside the content", with("extra", true), BackupRefusal::damaged},
        {"wrong ids not a list", withContent("wrong_question_ids", "q1"), BackupRefusal::damaged},
        {"an empty flagged id", withContent("flagged_question_ids", Json::array({""})),
         BackupRefusal::damaged},
        {"a note that is a number", withContent("question_notes", Json{{"q1", 3}}),
         BackupRefusal::damaged},
        {"a file not in base64", withContent("timed_exam_files", Json{{"t.review.json", "%%"}}),
         BackupRefusal::damaged},
        {"no timed exam files",
         [&json] {
             Json changed = json;
             changed["content"].erase("timed_exam_files");
             return resigned(changed);
         }(),
         BackupRefusal::damaged},
    };
    for (const auto& each : cases) {
        const auto read = BackupFile::fromBytes(each.bytes);
        // std::get would throw on a file that was read after all, so this stops the test and names
        // the case; a merely different refusal lets the other cases run.
        ASSERT_TRUE(std::holds_alternative<BackupRefusal>(read)) << each.what;
        EXPECT_EQ(std::get<BackupRefusal>(read), each.refusal) << each.what;
    }
    EXPECT_EQ(backupRefusalMessage(BackupRefusal::damaged),
              QStringLiteral("备份文件已损坏，无法导入"));
    EXPECT_EQ(backupRefusalMessage(BackupRefusal::tooNew),
              QStringLiteral("备份文件版本过新，请先升级 Veyra"));
    EXPECT_EQ(backupRefusalMessage(BackupRefusal::notABackup),
              QStringLiteral("这不是 Veyra 的备份文件"));
}

TEST(BackupFileTest, KeysOutsideTheKnownKindsAreSkippedNotImported) {
    Json json = parsed(everyKind().toBytes());
    // The prefix practice_session_ or timed_exam_choice_ decides nothing by itself: the second key
    // below has the right prefix but an unknown mode, and it must be dropped like the passwords.
    json["content"]["practice_sessions"]["auth_password"] = "secret";
    json["content"]["practice_sessions"]["practice_session_search_legal"] = "{}";
    json["content"]["timed_exam_choices"]["login_form_password"] = "secret";
    // A name that leads out of the folder is dropped at reading, so it never reaches the code that
    // writes exam files.
    json["content"]["timed_exam_files"]["../escape.summary.json"] = "e30=";
    // An unknown member inside the content is skipped, while one beside the content makes the file
    // damaged, as the "extra" case above shows.
    json["content"]["a_later_kind"] = Json::array();
    const auto read = BackupFile::fromBytes(resigned(json));
    ASSERT_TRUE(std::holds_alternative<BackupFile>(read));
    EXPECT_EQ(std::get<BackupFile>(read), everyKind());
}
