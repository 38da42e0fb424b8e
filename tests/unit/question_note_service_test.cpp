/*
 * Checks the service that keeps one text note per question, each under its own key in the
 * preferences store. Setting a note writes it at once and reports it after the next frame; a blank
 * text removes both note and key, and one that is too long is refused with an exception. Tests
 * compare three views of the same data: the service, the store, and the service again after a
 * restart. Damaged entries are put straight into the store, and a folder in place of its file
 * makes writes fail.
 */
#include "platform/preferences_store.h"
#include "services/question_note_service.h"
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

// The prefix is written out and not taken from the service, so these tests also pin the key under
// which existing notes are found.
QString noteKey(const QString& id) {
    return QStringLiteral("question_note_") + id;
}

class QuestionNoteServiceTest : public ::testing::Test {
protected:
    // Notes are loaded by init, so entries meant to be found must be in the store before this
    // call.
    QuestionNoteService& start() {
        QuestionNoteService& notes = _app->service<QuestionNoteService>();
        notes.init();
        return notes;
    }
    QuestionNoteService& restart() {
        _app.restart();
        return start();
    }
    PreferencesStore& store() { return _app->preferences(); }
    // Counts only the reports that this flush delivers. Several tests call it once without using
    // the result, to clear what their preparation caused.
    int notificationsAfterFrame(const ChangeCounter& counter) {
        const int before = counter.count();
        _app.flushFrame();
        return counter.count() - before;
    }
    // The tests take an unchanged size as the sign that nothing was written.
    qint64 journalSize() { return QFileInfo(store().filePath()).size(); }

    TestAppContext _app;
};

TEST_F(QuestionNoteServiceTest, AnEmptyStoreHasNoNotesAndInitWritesNothing) {
    QuestionNoteService& notes = start();
    EXPECT_TRUE(notes.notes().isEmpty());
    EXPECT_FALSE(notes.hasNote(QStringLiteral("q")));
    // A missing note reads as an empty text. QString treats null and empty as equal, so hasNote is
    // the clear way to ask.
    EXPECT_EQ(notes.note(QStringLiteral("q")), QString());
    EXPECT_FALSE(QFileInfo::exists(store().filePath()));
    EXPECT_FALSE(_app->frames().hasPending());
    EXPECT_EQ(&QuestionNoteService::instance(), &notes);
    EXPECT_EQ(QuestionNoteService::keyPrefix(), QStringLiteral("question_note_"));
}

TEST_F(QuestionNoteServiceTest, NotesAreKeptExactlyUnderTheirOwnKeysAcrossARestart) {
    QuestionNoteService& notes = start();
    ChangeCounter spy(notes);
    // QHash has no fixed order, so the notes are written in an arbitrary one, and nothing below
    // may depend on it.
    const QHash<QString, QString> written = {
        {"16_1", QStringLiteral("记住：鉴定时限 30 日")},
        // Kept as typed: white space around the text, line breaks inside it.
        {"16_2", QStringLiteral("  first line\nsecond line\t ")},
        {"99_x", QStringLiteral("a note on a question the bank no longer holds 🧪")},
    };
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        notes.setNote(it.key(), it.value());
    }
    // After the loop, so this replaces a note that already exists. Three new notes and one
    // replacement make the four reports counted below.
    notes.setNote(QStringLiteral("16_1"), QStringLiteral("改过的笔记"));
    EXPECT_EQ(spy.count(), 0) << "reported only after the frame";
    EXPECT_EQ(notificationsAfterFrame(spy), 4);

    QHash<QString, QString> expected = written;
    expected.insert(QStringLiteral("16_1"), QStringLiteral("改过的笔记"));
    EXPECT_EQ(notes.notes(), expected);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        EXPECT_EQ(store().getString(noteKey(it.key())), it.value()) << it.key().toStdString();
        EXPECT_TRUE(notes.hasNote(it.key()));
    }
    EXPECT_EQ(restart().notes(), expected);
}

TEST_F(QuestionNoteServiceTest, ABlankTextRemovesTheNoteAndItsKey) {
    // ECMAScript white space, including what Qt's own trimming misses (U+FEFF).
    const QString blanks[] = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("\t\r\n"),
        QStringLiteral("　"),
        QStringLiteral("\u00A0"),
        QStringLiteral("\uFEFF \u2028"),
    };
    QuestionNoteService& notes = start();
    ChangeCounter spy(notes);
    for (const QString& blank : blanks) {
        // The note is set anew in each pass, so that there is one to remove. The note on keep
        // really changes only in the first pass and shows that removal touches no other key.
        notes.setNote(QStringLiteral("q"), QStringLiteral("note"));
        notes.setNote(QStringLiteral("keep"), QStringLiteral("kept"));
        // Clears the reports of the preparation, two in the first pass and one in the later ones,
        // so that the count below is the removal alone.
        notificationsAfterFrame(spy);
        notes.setNote(QStringLiteral("q"), blank);
        EXPECT_FALSE(notes.hasNote(QStringLiteral("q"))) << blank.size();
        EXPECT_FALSE(store().contains(noteKey(QStringLiteral("q")))) << blank.size();
        EXPECT_EQ(notificationsAfterFrame(spy), 1);
    }
    EXPECT_EQ(notes.note(QStringLiteral("keep")), QStringLiteral("kept"));
    EXPECT_FALSE(restart().hasNote(QStringLiteral("q")));
}

TEST_F(QuestionNoteServiceTest, WhatChangesNothingWritesNothingAndReportsNothing) {
    QuestionNoteService& notes = start();
    notes.setNote(QStringLiteral("q"), QStringLiteral("same"));
    ChangeCounter spy(notes);
    notificationsAfterFrame(spy);
    const qint64 size = journalSize();
    notes.setNote(QStringLiteral("q"), QStringLiteral("same"));
    // A blank text for a question without a note finds nothing to remove, and an empty question id
    // is ignored even with a real text.
    notes.setNote(QStringLiteral("none"), QStringLiteral(" "));
    notes.setNote(QString(), QStringLiteral("a note of no question"));
    EXPECT_EQ(journalSize(), size);
    EXPECT_EQ(notificationsAfterFrame(spy), 0);
    EXPECT_EQ(notes.notes().size(), 1);
}

TEST_F(QuestionNoteServiceTest, TheLimitCountsUtf16UnitsAndALongerNoteChangesNothing) {
    QuestionNoteService& notes = start();
    ChangeCounter spy(notes);
    const int limit = QuestionNoteService::maximumLength;
    ASSERT_EQ(limit, 2000);
    // Each of these emoji takes two units: limit / 2 of them fill the note exactly.
    QString emoji;
    // The emoji lies outside the basic plane and needs a surrogate pair, so 1000 of them have a
    // size of 2000. Counted as characters they would fill only half the limit.
    for (int k = 0; k < limit / 2; ++k) {
        emoji += QStringLiteral("🧪");
    }
    const QString full(limit, u'笔');
    // Both full texts are exactly at the limit, and one more unit tips them over. The last case is
    // blank as well as too long and is refused, not taken as a removal, so the length is checked
    // before the blank test.
    const struct {
        QString text;
        bool accepted;
    } cases[] = {
        {full, true},
        {emoji, true},
        {full + u'x', false},
        {emoji + u'x', false},
        {QString(limit + 1, u' '), false},
    };
    for (const auto& each : cases) {
        // Puts back a known text, so that a refused note can be told from one that was cut short
        // or removed.
        notes.setNote(QStringLiteral("kept"), QStringLiteral("before"));
        notificationsAfterFrame(spy);
        if (each.accepted) {
            notes.setNote(QStringLiteral("kept"), each.text);
            EXPECT_EQ(notes.note(QStringLiteral("kept")), each.text);
            EXPECT_EQ(store().getString(noteKey(QStringLiteral("kept"))), each.text);
            EXPECT_EQ(notificationsAfterFrame(spy), 1);
        } else {
            EXPECT_THROW(notes.setNote(QStringLiteral("kept"), each.text), std::invalid_argument)
                << each.text.size();
            EXPECT_EQ(notes.note(QStringLiteral("kept")), QStringLiteral("before"));
            EXPECT_EQ(store().getString(noteKey(QStringLiteral("kept"))), QStringLiteral("before"));
            EXPECT_EQ(notificationsAfterFrame(spy), 0);
        }
    }
    // The last three cases are refused, so the text set before them is what the store still holds.
    EXPECT_EQ(restart().note(QStringLiteral("kept")), QStringLiteral("before"));
}

TEST_F(QuestionNoteServiceTest, DamagedStoredNotesAreSkippedAndTheOthersLoad) {
    start();
    store().setString(noteKey(QStringLiteral("good")), QStringLiteral("好的笔记"));
    // The key is then the bare prefix, which names no question.
    store().setString(noteKey(QString()), QStringLiteral("a note of no question"));
    store().setString(noteKey(QStringLiteral("empty")), QString());
    // A bool and a list under note keys: entries of another type must be passed over without
    // stopping the load.
    store().setBool(noteKey(QStringLiteral("flag")), true);
    store().setStringList(noteKey(QStringLiteral("list")), {QStringLiteral("a")});
    // What setNote never keeps: a blank text, one longer than a note may be.
    store().setString(noteKey(QStringLiteral("blank")), QStringLiteral(" \u3000\uFEFF"));
    store().setString(noteKey(QStringLiteral("long")),
                      QString(QuestionNoteService::maximumLength + 1, u'x'));
    // Exactly at the limit and therefore loaded, while the entry with one unit more is skipped.
    // Loading and setNote draw the line at the same place.
    store().setString(noteKey(QStringLiteral("longest")),
                      QString(QuestionNoteService::maximumLength, u'x'));
    // Neighbouring keys that are not notes.
    store().setString(QStringLiteral("question_notes"), QStringLiteral("x"));
    store().setString(QStringLiteral("question_note"), QStringLiteral("x"));
    store().setString(QStringLiteral("question_notf_a"), QStringLiteral("x"));
    // Written after the damaged entries, so they must not hide a good one.
    store().setString(noteKey(QStringLiteral("also good")), QStringLiteral("second"));

    QuestionNoteService& notes = restart();
    const QHash<QString, QString> expected = {
        {"good", QStringLiteral("好的笔记")},
        {"also good", QStringLiteral("second")},
        {"longest", QString(QuestionNoteService::maximumLength, u'x')}};
    EXPECT_EQ(notes.notes(), expected);
    EXPECT_FALSE(_app->frames().hasPending()) << "loading reports nothing";
    // The skipped entry remains in the store until something is written over it.
    EXPECT_TRUE(store().contains(noteKey(QStringLiteral("flag")))) << "loading rewrites nothing";

    // A note written over a damaged one replaces it.
    notes.setNote(QStringLiteral("flag"), QStringLiteral("now a note"));
    EXPECT_EQ(restart().note(QStringLiteral("flag")), QStringLiteral("now a note"));
}

TEST_F(QuestionNoteServiceTest, AFailedWriteReachesTheCallerAndLeavesTheNotesAsStored) {
    start().setNote(QStringLiteral("a"), QStringLiteral("first"));
    _app.restart();
    const QString journal = store().filePath();
    // The note set above has created the file, so the rename has something to move. The store has
    // already been opened by the restarted app and keeps the first note in memory.
    ASSERT_TRUE(QFile::rename(journal, journal + QStringLiteral(".kept")));
    ASSERT_TRUE(QDir().mkpath(journal));
    QuestionNoteService& notes = start();
    ChangeCounter spy(notes);
    // Replacing, removing and adding each reach the store before the notes in memory change, so
    // after three failures the service still holds exactly the one stored note.
    EXPECT_THROW(notes.setNote(QStringLiteral("a"), QStringLiteral("second")), std::runtime_error);
    EXPECT_THROW(notes.setNote(QStringLiteral("a"), QString()), std::runtime_error);
    EXPECT_THROW(notes.setNote(QStringLiteral("b"), QStringLiteral("new")), std::runtime_error);
    EXPECT_EQ(notes.notes(), (QHash<QString, QString>{{"a", QStringLiteral("first")}}));
    EXPECT_EQ(notificationsAfterFrame(spy), 0);
}

} // namespace
} // namespace veyra
