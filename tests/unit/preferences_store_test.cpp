/*
 * Checks that values set in a preferences store are the ones read back, from memory and from the
 * journal file beneath it. The usual path is to write through one store, then open another on the
 * same path, which has nothing but the file to go by. Some tests damage, cut or replace the file
 * between the two stores, and others measure its size to tell an appended change from a skipped or
 * folded one. Batches are checked for both endings, commit and being taken back. The tests that
 * count rewrites change settings shared by the whole process, so a scoped helper sets them and
 * clears them again.
 */
#include "platform/preferences_journal.h"
#include "platform/preferences_store.h"
#include "utils/write_probe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace veyra {
namespace {

class PreferencesStoreTest : public ::testing::Test {
protected:
    // The name stays the same throughout a test, so a second store built on it loads what the
    // first one wrote.
    QString path() const { return _folder.filePath(QStringLiteral("preferences.journal")); }
    // A new QFileInfo is built on each call, so no cached size is returned after a write. It gives
    // 0 while the file does not exist yet.
    qint64 fileSize() const { return QFileInfo(path()).size(); }

    // GoogleTest builds a new fixture object for each test, so a test starts with an empty folder,
    // and the folder is deleted with the fixture.
    QTemporaryDir _folder;
};

// Texts that a format with separators, escapes or type guessing could change. QStringLiteral takes
// its length from the literal, so the text with the nul keeps what follows it. A null QString
// compares equal to an empty one, so the first entry does not tell the two apart.
const QStringList oddTexts = {
    QString(),
    QStringLiteral("true"),
    QStringLiteral("false"),
    QStringLiteral("a,b, c"),
    QStringLiteral("@Variant(\\0\\0\\0\\x7f)"),
    QStringLiteral("line one\nline two\r\nthird\ttabbed"),
    QStringLiteral("法律法规 专业能力 ✓ ✕"),
    QStringLiteral("  spaced  "),
    QStringLiteral("\\back\\slash \"quoted\" ;semi #hash [section] key=value"),
    QStringLiteral("emoji 🧪 and nul \u0000 inside"),
    QStringLiteral("{\"currentIndex\":3,\"records\":{}}"),
};

TEST_F(PreferencesStoreTest, TextsReadBackExactlyFromMemoryAndFromAFreshStore) {
    {
        PreferencesStore store(path());
        for (qsizetype index = 0; index < oddTexts.size(); ++index) {
            store.setString(QStringLiteral("text_%1").arg(index), oddTexts[index]);
            // Read from the store that has just written, while the loop further down reads the
            // same keys from the file.
            EXPECT_EQ(store.getString(QStringLiteral("text_%1").arg(index)), oddTexts[index]);
        }
    }
    const PreferencesStore reopened(path());
    for (qsizetype index = 0; index < oddTexts.size(); ++index) {
        EXPECT_EQ(reopened.getString(QStringLiteral("text_%1").arg(index)), oddTexts[index])
            << index;
    }
}

TEST_F(PreferencesStoreTest, ListsKeepTheirItemsAndAnEmptyListStaysAnEmptyList) {
    // The first three differ only in how many empty items they hold: none, one and two. Joining
    // with commas would lose that, and would also turn the two items "a,b" and "c" into three.
    const QList<QStringList> lists = {
        {},       {QString()}, {QString(), QString()}, {QStringLiteral("a,b"), QStringLiteral("c")},
        oddTexts,
    };
    {
        PreferencesStore store(path());
        for (qsizetype index = 0; index < lists.size(); ++index) {
            store.setStringList(QStringLiteral("list_%1").arg(index), lists[index]);
        }
    }
    const PreferencesStore reopened(path());
    for (qsizetype index = 0; index < lists.size(); ++index) {
        const auto list = reopened.getStringList(QStringLiteral("list_%1").arg(index));
        // An empty list must come back as a list with no items, not as a missing value. The
        // assertion also guards the dereference that follows.
        ASSERT_TRUE(list.has_value()) << index;
        EXPECT_EQ(*list, lists[index]) << index;
    }
}

TEST_F(PreferencesStoreTest, ValuesKeepTheirTypes) {
    // This store stays open while the second one reads, so the values must be in the file once the
    // setters return, not just after the destructor has run.
    PreferencesStore store(path());
    store.setBool(QStringLiteral("flag_on"), true);
    store.setBool(QStringLiteral("flag_off"), false);
    store.setString(QStringLiteral("text"), QStringLiteral("true"));
    store.setStringList(QStringLiteral("list"), {QStringLiteral("true")});

    const PreferencesStore reopened(path());
    EXPECT_EQ(reopened.getBool(QStringLiteral("flag_on")), true);
    // The getter returns an optional, and nullopt does not equal false, so this tells a stored
    // false from an absent key.
    EXPECT_EQ(reopened.getBool(QStringLiteral("flag_off")), false);
    // Asking for another type than the one stored gives nullopt and no conversion: a flag is not
    // read as text, and the text "true" is not read as a flag.
    EXPECT_EQ(reopened.getString(QStringLiteral("flag_on")), std::nullopt);
    EXPECT_EQ(reopened.getBool(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(reopened.getStringList(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(reopened.getString(QStringLiteral("list")), std::nullopt);
    EXPECT_EQ(reopened.getString(QStringLiteral("missing")), std::nullopt);
    EXPECT_TRUE(reopened.contains(QStringLiteral("flag_off")));
    EXPECT_FALSE(reopened.contains(QStringLiteral("missing")));
}

TEST_F(PreferencesStoreTest, RemovalAndReplacementPersist) {
    {
        PreferencesStore store(path());
        store.setString(QStringLiteral("kept"), QStringLiteral("one"));
        store.setString(QStringLiteral("kept"), QStringLiteral("two"));
        store.setString(QStringLiteral("gone"), QStringLiteral("x"));
        store.remove(QStringLiteral("gone"));
        // Removing a key that was never set is allowed and must not create it.
        store.remove(QStringLiteral("never_there"));
        // The third write to this key also changes its type from text to flag. The last write
        // decides both value and type.
        store.setBool(QStringLiteral("kept"), true);
    }
    const PreferencesStore reopened(path());
    EXPECT_EQ(reopened.getBool(QStringLiteral("kept")), true);
    EXPECT_FALSE(reopened.contains(QStringLiteral("gone")));
    EXPECT_FALSE(reopened.contains(QStringLiteral("never_there")));
}

TEST_F(PreferencesStoreTest, KeysWithAPrefixComeInOrderWhateverTheirValuesAndOnlyThose) {
    {
        PreferencesStore store(path());
        // Neighbours on both sides of the prefix in key order, and keys that hold it elsewhere.
        for (const char* key : {"note", "note_b", "note_a", "notd_z", "noteb", "note_", "note",
                                "a_note_x", "Note_c", "note_\xe7\xac\x94", "notf"}) {
            // The keys are UTF-8 bytes, and the escaped one ends in 笔. "note" comes twice with the
            // same value and must still be listed once.
            store.setString(QString::fromUtf8(key), QStringLiteral("x"));
        }
        store.setBool(QStringLiteral("note_flag"), true);
        store.setStringList(QStringLiteral("note_list"), {});
        store.setString(QStringLiteral("note_gone"), QStringLiteral("x"));
        store.remove(QStringLiteral("note_gone"));
    }
    const PreferencesStore reopened(path());
    // Order is by character code: the underscore comes before the lower-case letters, and 笔 after
    // all of ASCII.
    const QStringList expected = {"note_",     "note_a",    "note_b",
                                  "note_flag", "note_list", QStringLiteral("note_笔")};
    EXPECT_EQ(reopened.keysWithPrefix(QStringLiteral("note_")), expected);
    // "noteb" comes last because its fifth character decides: '_' sorts before 'b', whatever
    // follows the underscore.
    EXPECT_EQ(reopened.keysWithPrefix(QStringLiteral("note")),
              (QStringList{"note", "note_", "note_a", "note_b", "note_flag", "note_list",
                           QStringLiteral("note_笔"), "noteb"}));
    EXPECT_EQ(reopened.keysWithPrefix(QStringLiteral("note_b")), QStringList{"note_b"});
    // "Note_c" is stored, but matching respects case, so it does not count here.
    EXPECT_TRUE(reopened.keysWithPrefix(QStringLiteral("note_c")).isEmpty());
    EXPECT_TRUE(reopened.keysWithPrefix(QStringLiteral("zzz")).isEmpty());
    // An empty prefix matches all keys: the loop names 11, of which "note" is a repeat, leaving
    // 10, and the flag and the list make 12. The removed "note_gone" is not among them.
    EXPECT_EQ(reopened.keysWithPrefix(QString()).size(), 12);

    // Within a batch the keys are those of the batch's state, and again those before it when it
    // is taken back.
    PreferencesStore store(path());
    {
        PreferencesStore::Batch batch(store);
        store.setString(QStringLiteral("note_new"), QStringLiteral("x"));
        store.remove(QStringLiteral("note_a"));
        EXPECT_EQ(store.keysWithPrefix(QStringLiteral("note_")),
                  (QStringList{"note_", "note_b", "note_flag", "note_list", "note_new",
                               QStringLiteral("note_笔")}));
    }
    // The batch went out of scope without a commit, so the added key is gone and the removed one
    // is back in its place.
    EXPECT_EQ(store.keysWithPrefix(QStringLiteral("note_")), expected);
}

TEST_F(PreferencesStoreTest, WritingTheValueAKeyHoldsWritesNothing) {
    PreferencesStore store(path());
    store.setString(QStringLiteral("text"), QStringLiteral("same"));
    store.setStringList(QStringLiteral("list"), {});
    // Taken after the first writes, so growth from here on could only come from the repeated ones.
    const qint64 size = fileSize();
    store.setString(QStringLiteral("text"), QStringLiteral("same"));
    store.setStringList(QStringLiteral("list"), {});
    store.remove(QStringLiteral("absent"));
    EXPECT_EQ(fileSize(), size);
}

TEST_F(PreferencesStoreTest, AFailedWriteThrowsAndChangesNothing) {
    // An ordinary file stands where the store's path needs a folder, so the journal cannot be
    // created. Building the store does not fail for that reason; the first write does.
    QFile blocker(_folder.filePath(QStringLiteral("not_a_folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PreferencesStore store(_folder.filePath(QStringLiteral("not_a_folder/preferences.journal")));

    try {
        store.setString(QStringLiteral("text"), QStringLiteral("value"));
        FAIL() << "the write should have failed";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QStringLiteral("preferences")), -1);
    }
    // The value must not stay in memory when it could not be written, or the store would show
    // something that a reload does not have.
    EXPECT_FALSE(store.contains(QStringLiteral("text")));

    PreferencesStore::Batch batch(store);
    // Inside a batch the setter does not touch the file, so the error comes from the commit.
    store.setBool(QStringLiteral("flag"), true);
    EXPECT_THROW(batch.commit(), std::runtime_error);
    // The batch object is still alive here, so the failed commit itself must have put the old
    // state back, without waiting for the destructor.
    EXPECT_FALSE(store.contains(QStringLiteral("flag")));
}

TEST_F(PreferencesStoreTest, ABatchBecomesDurableAsOneWriteOnCommit) {
    PreferencesStore store(path());
    store.setString(QStringLiteral("before"), QStringLiteral("b"));
    const qint64 sizeBefore = fileSize();
    {
        PreferencesStore::Batch batch(store);
        store.setString(QStringLiteral("a"), QStringLiteral("1"));
        store.setString(QStringLiteral("a"), QStringLiteral("2"));
        store.setStringList(QStringLiteral("list"), {QStringLiteral("x")});
        store.remove(QStringLiteral("before"));
        EXPECT_EQ(store.getString(QStringLiteral("a")), QStringLiteral("2"));
        EXPECT_FALSE(store.contains(QStringLiteral("before")));
        // The changes are already visible through the store, but the file has not grown. A second
        // store opened now still finds "before".
        EXPECT_EQ(fileSize(), sizeBefore);
        EXPECT_EQ(PreferencesStore(path()).getString(QStringLiteral("before")),
                  QStringLiteral("b"));
        batch.commit();
    }
    const PreferencesStore reopened(path());
    EXPECT_EQ(reopened.getString(QStringLiteral("a")), QStringLiteral("2"));
    EXPECT_EQ(reopened.getStringList(QStringLiteral("list")), QStringList{QStringLiteral("x")});
    EXPECT_FALSE(reopened.contains(QStringLiteral("before")));
    // A store takes one open batch at a time. The second constructor throws, and the first batch
    // is then destroyed uncommitted during unwinding.
    EXPECT_THROW(
        {
            PreferencesStore::Batch outer(store);
            PreferencesStore::Batch inner(store);
        },
        std::logic_error);
}

TEST_F(PreferencesStoreTest, ABatchLeftWithoutCommitIsTakenBack) {
    PreferencesStore store(path());
    store.setString(QStringLiteral("a"), QStringLiteral("old"));
    try {
        PreferencesStore::Batch batch(store);
        store.setString(QStringLiteral("a"), QStringLiteral("new"));
        store.setBool(QStringLiteral("b"), true);
        // Unwinding destroys the batch before the handler is entered, so the old state is back by
        // the time of the checks below.
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(store.getString(QStringLiteral("a")), QStringLiteral("old"));
    EXPECT_FALSE(store.contains(QStringLiteral("b")));
    EXPECT_FALSE(PreferencesStore(path()).contains(QStringLiteral("b")));
}

TEST_F(PreferencesStoreTest, AWriteCutOffByACrashIsDroppedAndTheRestSurvives) {
    {
        PreferencesStore store(path());
        store.setString(QStringLiteral("first"), QStringLiteral("kept"));
        store.setString(QStringLiteral("second"), QStringLiteral("cut off"));
    }
    // The size is read again on each pass, so the second cut shortens a file that is already cut.
    // Both cuts have to stay inside the last record, or "first" would be lost as well.
    for (const qint64 cut : {qint64{1}, qint64{10}}) {
        QFile file(path());
        ASSERT_TRUE(file.resize(fileSize() - cut));
        const PreferencesStore reopened(path());
        EXPECT_EQ(reopened.getString(QStringLiteral("first")), QStringLiteral("kept"));
        EXPECT_FALSE(reopened.contains(QStringLiteral("second")));
    }
    {
        // Garbage after the cut must not hide later writes.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::Append));
        // The length is given because the bytes contain nuls, at which the overload without a
        // length would stop. It is 4 bytes plus the 7 letters of "garbage". The file is closed at
        // the end of this scope, before the next store loads it.
        file.write("\x05\x00\x00\x00garbage", 11);
    }
    {
        PreferencesStore store(path());
        store.setString(QStringLiteral("third"), QStringLiteral("after the crash"));
    }
    const PreferencesStore reopened(path());
    EXPECT_EQ(reopened.getString(QStringLiteral("first")), QStringLiteral("kept"));
    EXPECT_EQ(reopened.getString(QStringLiteral("third")), QStringLiteral("after the crash"));
}

TEST_F(PreferencesStoreTest, AnUnreadableFileStartsEmptyAndIsReplacedByTheNextWrite) {
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nauth_username=demo\n");
    }
    PreferencesStore store(path());
    // Content in another format is neither parsed nor reported as an error; the store just begins
    // with no keys.
    EXPECT_FALSE(store.contains(QStringLiteral("auth_username")));
    store.setString(QStringLiteral("auth_username"), QStringLiteral("demo"));
    EXPECT_EQ(PreferencesStore(path()).getString(QStringLiteral("auth_username")),
              QStringLiteral("demo"));
}

// The size a load expects a compaction to write is worked out without writing it; it must be
// the size the compaction writes, whatever the texts hold.
TEST_F(PreferencesStoreTest, TheExpectedSizeOfAFreshFileIsItsSize) {
    // An unpaired low surrogate is not valid UTF-16. A size worked out in advance has to treat it
    // just as the real conversion does, or the two differ.
    const QString lone(QChar(0xDC00));
    // The texts include characters that take one, two, three and four bytes in UTF-8, and the
    // lists include an empty one and one with an empty item.
    PreferenceMap state{
        {QStringLiteral("ascii"), QStringLiteral("plain text")},
        {QStringLiteral("键 ✓"),
         QStringLiteral("法律法规 é 🧪 ") + lone + QStringLiteral("x")},
        {QStringLiteral("flag"), true},
        {QStringLiteral("list"), QStringList{QString(), QStringLiteral("ü"), lone}},
        {QStringLiteral("empty"), QStringList{}},
    };
    for (const auto& [key, value] : state) {
        std::visit(
            [&, key = key](const auto& v) {
                PreferencesStore store(path());
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>) {
                    store.setString(key, v);
                } else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, bool>) {
                    store.setBool(key, v);
                } else {
                    store.setStringList(key, v);
                }
            },
            value);
    }
    // A store that loads an unreadable file writes its state afresh at the next write.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("torn");
    // The object lives until the end of the test, so it must be closed here for the added bytes to
    // reach the file before the store loads it.
    file.close();
    {
        PreferencesStore store(path());
        // Just one write, so that no record is appended after the fresh file; otherwise the size
        // compared below would include it.
        store.setString(QStringLiteral("last"), QStringLiteral("written afresh"));
    }
    PreferencesJournal journal(path());
    EXPECT_EQ(PreferencesJournal::rewrittenFileSize(journal.load()), fileSize());
}

TEST_F(PreferencesStoreTest, TheFileStaysBoundedUnderManyLargeWrites) {
    // Every round replaces the whole value, so each write appends all of it.
    const auto big = [](int round) {
        // Neighbouring rounds always get different letters, so no write is skipped as unchanged.
        // Round 39 gives 39 % 26 = 13, the letter 'n'.
        return QString(300'000, QChar(static_cast<char16_t>(u'a' + round % 26)));
    };
    {
        PreferencesStore store(path());
        store.setString(QStringLiteral("stable"), QStringLiteral("still here"));
        for (int round = 0; round < 40; ++round) {
            store.setString(QStringLiteral("big"), big(round));
            // Forty values of 300,000 characters are 12,000,000 in all, so a file that kept all of
            // them would go past this limit.
            EXPECT_LT(fileSize(), 6'000'000) << round;
        }
    }
    const PreferencesStore reopened(path());
    EXPECT_EQ(reopened.getString(QStringLiteral("big")), big(39));
    // Written once before the large values, so it has to be carried over whenever the file is
    // written afresh.
    EXPECT_EQ(reopened.getString(QStringLiteral("stable")), QStringLiteral("still here"));
}

TEST_F(PreferencesStoreTest, PartlyChangedLongValuesCostSmallWritesAndReadBackExactly) {
    // Each step changes the value of the step before a little; some touch a surrogate pair.
    QStringList texts = {QString(2000, QLatin1Char('a')) + QStringLiteral("😀") +
                         QString(2000, QLatin1Char('b'))};
    // These calls edit in place, so each works on a copy and leaves the earlier step as it was.
    // The steps cover a change of equal length, an insertion, a removal at the start and an
    // addition at the end.
    texts.append(QString(texts.last()).replace(1000, 1, QStringLiteral("X")));
    texts.append(QString(texts.last()).insert(3000, QStringLiteral("法律")));
    texts.append(QString(texts.last()).remove(0, 10));
    // 😀 is D83D DE00 and 😁 is D83D DE01, so a comparison by UTF-16 units finds the first half
    // equal and the change beginning in the middle of the pair. 🙂 shares that first half too.
    texts.append(QString(texts.last()).replace(QStringLiteral("😀"), QStringLiteral("😁")));
    texts.append(QString(texts.last()).replace(QStringLiteral("😁"), QStringLiteral("🙂")));
    texts.append(QString(texts.last()).replace(QStringLiteral("🙂"), QString()));
    texts.append(QString(texts.last()).append(QStringLiteral("end")));

    QList<QStringList> lists = {{}};
    for (int index = 0; index < 500; ++index) {
        lists.first().append(QStringLiteral("id-%1").arg(index));
    }
    // The steps add an item at the end, drop the first, take one from the middle and insert an
    // empty one, each on a copy of the list before it.
    lists.append(QStringList(lists.last()) << QStringLiteral("appended"));
    lists.append(QStringList(lists.last()).mid(1));
    lists.append(QStringList(lists.last()));
    lists.last().removeAt(250);
    lists.append(QStringList(lists.last()));
    lists.last().insert(100, QString());

    PreferencesStore store(path());
    for (const QString& text : texts) {
        const qint64 before = fileSize();
        store.setString(QStringLiteral("long"), text);
        // The file does not exist before the first text, which is stored whole with its 4002
        // UTF-16 units. The limit applies from the second text on.
        if (before > 0) {
            EXPECT_LT(fileSize() - before, 200);
        }
        // A fresh store has to rebuild the text from the whole value and the small changes after
        // it, so an error in any step shows at that step.
        EXPECT_EQ(PreferencesStore(path()).getString(QStringLiteral("long")), text);
    }
    store.setStringList(QStringLiteral("ids"), lists.first());
    for (const QStringList& value : lists.mid(1)) {
        const qint64 before = fileSize();
        store.setStringList(QStringLiteral("ids"), value);
        { EXPECT_LT(fileSize() - before, 200); }
        EXPECT_EQ(PreferencesStore(path()).getStringList(QStringLiteral("ids")), value);
    }
}

TEST_F(PreferencesStoreTest, ManySmallWritesAreFoldedIntoAFreshFile) {
    const QString base(1000, QLatin1Char('x'));
    {
        PreferencesStore store(path());
        // The values differ only in their last digits, so each write after the first can be a
        // small record.
        for (int round = 0; round < 530; ++round) {
            store.setString(QStringLiteral("counter"), base + QString::number(round));
        }
    }
    // Without folding the journal would hold 530 records of about 40 bytes after the first.
    EXPECT_LT(fileSize(), 3'000);
    EXPECT_EQ(PreferencesStore(path()).getString(QStringLiteral("counter")),
              base + QStringLiteral("529"));
}

// Rewrites made while it lives, counted through the write probe; the rewrite threshold is set for
// its lifetime.
class RewriteCounter {
public:
    // The count is set to zero before the listener is installed, so it covers just the time from
    // here on. Threshold, listener and count are shared, so two counters must not be alive at
    // once.
    explicit RewriteCounter(int recordsBetweenRewrites) {
        PreferencesJournal::setMaximumRecordsBetweenRewrites(recordsBetweenRewrites);
        rewrites = 0;
        setWriteProbeListener([](ProbedWrite write, bool finished) {
            // The probe also reports writes of other kinds and ones not yet finished; counting
            // just the finished ones gives one per rewrite.
            if (write == ProbedWrite::journalRewrite && finished) {
                ++rewrites;
            }
        });
    }
    ~RewriteCounter() {
        // Clears the listener and passes 0 as the threshold, not the values in force before, so
        // that later tests do not run with this one's settings.
        setWriteProbeListener(nullptr);
        PreferencesJournal::setMaximumRecordsBetweenRewrites(0);
    }
    // A copy would clear the listener in its destructor while the original was still counting.
    RewriteCounter(const RewriteCounter&) = delete;
    RewriteCounter& operator=(const RewriteCounter&) = delete;

    // Static because the listener captures nothing and so has no counter object to reach.
    static inline int rewrites = 0;
};

TEST_F(PreferencesStoreTest, ARewriteFollowsTheSetNumberOfAppendedRecords) {
    {
        PreferencesStore store(path());
        // Done before the counter exists, so that creating the file is not counted.
        store.setString(QStringLiteral("first"), QStringLiteral("a fresh file is a rewrite"));
    }
    const RewriteCounter counter(3);
    PreferencesStore store(path());
    for (int k = 0; k < 12; ++k) {
        // Each value is new, since writing the value already held would add no record and upset
        // the count.
        store.setString(QStringLiteral("counter"), QString::number(k));
    }
    // Three records appended after each rewrite, the fourth write rewrites: writes 4, 8 and 12.
    EXPECT_EQ(RewriteCounter::rewrites, 3);
    EXPECT_EQ(PreferencesStore(path()).getString(QStringLiteral("counter")), QStringLiteral("11"));
}

TEST_F(PreferencesStoreTest, TemporaryFilesLeftByAKilledRewriteAreIgnored) {
    {
        PreferencesStore store(path());
        store.setString(QStringLiteral("kept"), QStringLiteral("the journal's"));
    }
    // What a rewrite killed before its rename leaves beside the journal: a whole fresh journal of
    // another state, or one cut off.
    const QString other = _folder.filePath(QStringLiteral("other.journal"));
    {
        PreferencesStore store(other);
        store.setString(QStringLiteral("kept"), QStringLiteral("the leftover's"));
        store.setString(QStringLiteral("extra"), QStringLiteral("only in the leftover"));
    }
    const QString whole = path() + QStringLiteral(".Ab3dE9");
    const QString cut = path() + QStringLiteral(".Zz0yX1");
    // The store on this file is closed by now. The whole leftover gets its name first, because the
    // cut one is copied from it.
    ASSERT_TRUE(QFile::rename(other, whole));
    ASSERT_TRUE(QFile::copy(whole, cut));
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() - 3));

    // With a threshold of 1, one record is appended and the next write rewrites, so the four
    // writes below give rewrites at the second and the fourth.
    const RewriteCounter counter(1);
    {
        PreferencesStore store(path());
        // The leftovers hold another value for this key and one key more, so loading either of
        // them in place of the journal would show here.
        EXPECT_EQ(store.getString(QStringLiteral("kept")), QStringLiteral("the journal's"));
        EXPECT_FALSE(store.contains(QStringLiteral("extra")));
        for (int k = 0; k < 4; ++k) {
            store.setString(QStringLiteral("counter"), QString::number(k));
        }
    }
    EXPECT_GE(RewriteCounter::rewrites, 2);
    // Checked again after rewrites that ran with the leftovers still beside the journal, to show
    // that nothing from them was taken in.
    const PreferencesStore reopened(path());
    EXPECT_EQ(reopened.getString(QStringLiteral("kept")), QStringLiteral("the journal's"));
    EXPECT_EQ(reopened.getString(QStringLiteral("counter")), QStringLiteral("3"));
    EXPECT_FALSE(reopened.contains(QStringLiteral("extra")));
}

} // namespace
} // namespace veyra
