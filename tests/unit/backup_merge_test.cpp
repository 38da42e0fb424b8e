/*
 * Checks mergedBackupContent(), which takes the own content first and the backup's second and
 * returns a new content without touching a store. The order of the arguments matters, because the
 * own side wins ties and comes first in lists. Wrong-book entries are settled by the dates in
 * their records, sessions answer by answer, and the other kinds by union or by keeping the own
 * value. Inputs and expected results are built with the same helpers, so records and sessions can
 * be compared as stored text.
 */
#include "models/practice_records.h"
#include "models/wrong_book_record.h"
#include "services/backup_merge.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

const QString q = QStringLiteral("q");

// The count has no part in choosing a side; it makes two records with equal dates tell apart, so a
// test can see which one was kept. Leaving out both dates gives a record from before dates were
// kept.
QString record(std::optional<qint64> added, std::optional<qint64> removed, int count = 1) {
    WrongBookRecord each;
    each.addedAtMs = added;
    each.removedAtMs = removed;
    each.wrongCount = count;
    each.removedHow = WrongBookRemoval::manual;
    return each.toJsonText();
}

QString session(int index, const QList<std::pair<QString, bool>>& answers) {
    PracticeSessionData data;
    data.currentIndex = index;
    for (const auto& [id, correct] : answers) {
        // The chosen option is A throughout, so two answers to one question differ only in being
        // right or wrong.
        data.records.insert(id, QuestionAnswerRecord(correct, {QStringLiteral("A")}));
    }
    return data.toJsonText();
}

// One side of the wrong-question book for question q: in the book or not, and its record.
struct BookSide {
    bool inBook = false;
    std::optional<QString> record;
};

BackupContent withBook(const BookSide& side) {
    BackupContent content;
    if (side.inBook) {
        content.wrongIds.append(q);
    }
    // The record is set apart from the list, because a removed question leaves the book but keeps
    // its record, which is what lets a later merge know about the removal.
    if (side.record) {
        content.wrongBookRecords.insert(q, *side.record);
    }
    return content;
}

} // namespace

TEST(BackupMergeTest, TheNewerRecordDecidesWhetherAQuestionIsInTheWrongBook) {
    // The side with the latest date in its record, whether of entry or removal, decides both
    // membership and record. An own removal at 30 beats a backup entry at 20, but loses to one at
    // 40. The winning record is taken whole: the count stays 2 and is not added to the own 1. At
    // equal dates the own record stays. A side without dates loses to a dated one, and if neither
    // has dates, being in either book is enough.
    const struct {
        const char* what;
        BookSide own;
        BookSide backup;
        bool inBook;
        std::optional<QString> record;
    } cases[] = {
        {"in the backup's book only", {}, {true, record(10, {})}, true, record(10, {})},
        {"in the own book only", {true, record(10, {})}, {}, true, record(10, {})},
        {"removed here after the backup's entry",
         {false, record(10, 30)},
         {true, record(20, {})},
         false,
         record(10, 30)},
        {"entered again in the backup after removal here",
         {false, record(10, 30)},
         {true, record(40, {}, 2)},
         true,
         record(40, {}, 2)},
        {"removed in the backup after the own entry",
         {true, record(10, {})},
         {false, record(10, 50)},
         false,
         record(10, 50)},
        {"the same date: the own record",
         {true, record(10, {}, 1)},
         {true, record(10, {}, 3)},
         true,
         record(10, {}, 1)},
        {"no dates on either side: in either book",
         {false, std::nullopt},
         {true, std::nullopt},
         true,
         std::nullopt},
        {"no dates: the backup's record where there is no own",
         {true, std::nullopt},
         {true, record({}, {}, 4)},
         true,
         record({}, {}, 4)},
        {"dated removal beats an entry from before dates",
         {true, std::nullopt},
         {false, record(5, 8)},
         false,
         record(5, 8)},
    };
    for (const auto& each : cases) {
        const BackupContent merged = mergedBackupContent(withBook(each.own), withBook(each.backup));
        EXPECT_EQ(merged.wrongIds.contains(q), each.inBook) << each.what;
        // Checked in both directions, so a merge that invents a record where neither side had one
        // fails as well.
        EXPECT_EQ(merged.wrongBookRecords.contains(q), each.record.has_value()) << each.what;
        if (each.record) {
            EXPECT_EQ(merged.wrongBookRecords.value(q), *each.record) << each.what;
        }
    }
}

TEST(BackupMergeTest, SetsAreUnitedOwnOrderFirstAndOwnNotesWin) {
    BackupContent own;
    // Neither side has wrong-book records here, so the undated rule applies and the lists are
    // simply united.
    own.wrongIds = {QStringLiteral("b"), QStringLiteral("a")};
    own.flaggedIds = {QStringLiteral("f2"), QStringLiteral("f1")};
    own.scopeIds = {QStringLiteral("101")};
    own.notes.insert(QStringLiteral("a"), QStringLiteral("本机笔记"));
    own.reviewSchedule.insert(QStringLiteral("a"), QStringLiteral("own"));
    own.trainingSubject = QStringLiteral("legal");
    BackupContent backup;
    backup.wrongIds = {QStringLiteral("c"), QStringLiteral("a")};
    backup.flaggedIds = {QStringLiteral("f1"), QStringLiteral("f3")};
    backup.scopeIds = {QStringLiteral("201"), QStringLiteral("101")};
    backup.notes.insert(QStringLiteral("a"), QStringLiteral("备份笔记"));
    backup.notes.insert(QStringLiteral("c"), QStringLiteral("只在备份中"));
    backup.reviewSchedule.insert(QStringLiteral("a"), QStringLiteral("backup"));
    backup.reviewSchedule.insert(QStringLiteral("c"), QStringLiteral("backup"));
    backup.trainingSubject = QStringLiteral("professional");
    backup.timedExamChoices.insert(QStringLiteral("timed_exam_choice_subject"),
                                   QStringLiteral("professional"));

    const BackupContent merged = mergedBackupContent(own, backup);
    // The own b and a keep their places, then c is added; a is in both lists and appears once. The
    // lists are compared whole, so a duplicate or another order fails.
    EXPECT_EQ(merged.wrongIds, (QStringList{"b", "a", "c"}));
    EXPECT_EQ(merged.flaggedIds, (QStringList{"f2", "f1", "f3"}));
    EXPECT_EQ(merged.scopeIds, (QStringList{"101", "201"}));
    EXPECT_EQ(merged.notes.value(QStringLiteral("a")), QStringLiteral("本机笔记"));
    EXPECT_EQ(merged.notes.value(QStringLiteral("c")), QStringLiteral("只在备份中"));
    // The schedule values are not valid JSON, so the merge has to pass them on as plain text.
    EXPECT_EQ(merged.reviewSchedule.value(QStringLiteral("a")), QStringLiteral("own"));
    EXPECT_EQ(merged.reviewSchedule.value(QStringLiteral("c")), QStringLiteral("backup"));
    EXPECT_EQ(merged.trainingSubject, QStringLiteral("legal"));
    // The own side has made no such choice, so the backup's fills the gap; the training subject
    // above was set on both sides, and there the own one stays.
    EXPECT_EQ(merged.timedExamChoices.value(QStringLiteral("timed_exam_choice_subject")),
              QStringLiteral("professional"));
}

TEST(BackupMergeTest, SessionsKeepTheOwnAnswersAndGainTheBackupsOthers) {
    const QString key = QStringLiteral("practice_session_sequential_legal");
    BackupContent own;
    own.sessions.insert(key, session(3, {{"a", true}, {"b", false}}));
    BackupContent backup;
    backup.sessions.insert(key, session(7, {{"b", true}, {"c", false}}));
    backup.sessions.insert(QStringLiteral("practice_session_review_legal"), session(1, {}));

    const BackupContent merged = mergedBackupContent(own, backup);
    // Question b was answered on both sides and keeps the own wrong answer, c is added from the
    // backup, and the position stays at the own 3 instead of moving to 7.
    EXPECT_EQ(merged.sessions.value(key), session(3, {{"a", true}, {"b", false}, {"c", false}}));
    EXPECT_EQ(merged.sessions.value(QStringLiteral("practice_session_review_legal")),
              session(1, {}));

    // An own session that cannot be read gives way to the backup's, and the other way round.
    own.sessions.insert(key, QStringLiteral("[broken"));
    // With only one readable session there is nothing to combine, so its text comes through
    // unchanged whichever side it is on.
    EXPECT_EQ(mergedBackupContent(own, backup).sessions.value(key), backup.sessions.value(key));
    EXPECT_EQ(mergedBackupContent(backup, own).sessions.value(key), backup.sessions.value(key));
}

TEST(BackupMergeTest, TimedExamRecordsOfBothStayAndOnePaperIsAnswered) {
    BackupContent own;
    own.timedExamFiles.insert(QStringLiteral("a.summary.json"), "own a");
    own.timedExamFiles.insert(QStringLiteral("a.review.json"), "own a review");
    BackupContent backup;
    backup.timedExamFiles.insert(QStringLiteral("a.summary.json"), "backup a");
    backup.timedExamFiles.insert(QStringLiteral("b.summary.json"), "backup b");
    backup.timedExamFiles.insert(QStringLiteral("b.review.json"), "backup b review");
    backup.timedExamFiles.insert(QStringLiteral("p.paper.json"), "backup paper");
    // The attempt's id is also the name of its paper file, so p.paper.json belongs to this attempt
    // and has to travel with it.
    backup.currentAttempt = QStringLiteral("{\"id\":\"p\"}");

    // Nothing answered here: the backup's paper comes with its questions.
    BackupContent merged = mergedBackupContent(own, backup);
    EXPECT_EQ(merged.timedExamFiles.keys(),
              (QStringList{"a.review.json", "a.summary.json", "b.review.json", "b.summary.json",
                           "p.paper.json"}));
    // Both sides have a summary for a, and the own bytes are kept.
    EXPECT_EQ(merged.timedExamFiles.value(QStringLiteral("a.summary.json")), "own a");
    EXPECT_EQ(merged.currentAttempt, backup.currentAttempt);

    // A paper answered here stays the one answered, and the backup's questions stay out.
    own.currentAttempt = QStringLiteral("{\"id\":\"o\"}");
    own.timedExamFiles.insert(QStringLiteral("o.paper.json"), "own paper");
    merged = mergedBackupContent(own, backup);
    EXPECT_EQ(merged.currentAttempt, own.currentAttempt);
    EXPECT_TRUE(merged.timedExamFiles.contains(QStringLiteral("o.paper.json")));
    EXPECT_FALSE(merged.timedExamFiles.contains(QStringLiteral("p.paper.json")));
    // The three are the handed-in a and b and the open paper o; p is not counted, since its
    // attempt was not taken over.
    EXPECT_EQ(merged.counts().timedExamRecords, 3);
}
