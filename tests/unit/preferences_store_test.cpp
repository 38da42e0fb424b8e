#include "platform/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace veyra {
namespace {

class PreferencesStoreTest : public ::testing::Test {
protected:
    QString path() const { return _folder.filePath(QStringLiteral("preferences.journal")); }
    qint64 fileSize() const { return QFileInfo(path()).size(); }

    QTemporaryDir _folder;
};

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
        ASSERT_TRUE(list.has_value()) << index;
        EXPECT_EQ(*list, lists[index]) << index;
    }
}

TEST_F(PreferencesStoreTest, ValuesKeepTheirTypes) {
    PreferencesStore store(path());
    store.setBool(QStringLiteral("flag_on"), true);
    store.setBool(QStringLiteral("flag_off"), false);
    store.setString(QStringLiteral("text"), QStringLiteral("true"));
    store.setStringList(QStringLiteral("list"), {QStringLiteral("true")});

    const PreferencesStore reopened(path());
    EXPECT_EQ(reopened.getBool(QStringLiteral("flag_on")), true);
    EXPECT_EQ(reopened.getBool(QStringLiteral("flag_off")), false);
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
        store.remove(QStringLiteral("never_there"));
        store.setBool(QStringLiteral("kept"), true);
    }
    const PreferencesStore reopened(path());
    EXPECT_EQ(reopened.getBool(QStringLiteral("kept")), true);
    EXPECT_FALSE(reopened.contains(QStringLiteral("gone")));
    EXPECT_FALSE(reopened.contains(QStringLiteral("never_there")));
}

TEST_F(PreferencesStoreTest, WritingTheValueAKeyHoldsWritesNothing) {
    PreferencesStore store(path());
    store.setString(QStringLiteral("text"), QStringLiteral("same"));
    store.setStringList(QStringLiteral("list"), {});
    const qint64 size = fileSize();
    store.setString(QStringLiteral("text"), QStringLiteral("same"));
    store.setStringList(QStringLiteral("list"), {});
    store.remove(QStringLiteral("absent"));
    EXPECT_EQ(fileSize(), size);
}

TEST_F(PreferencesStoreTest, AFailedWriteThrowsAndChangesNothing) {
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
    EXPECT_FALSE(store.contains(QStringLiteral("text")));

    PreferencesStore::Batch batch(store);
    store.setBool(QStringLiteral("flag"), true);
    EXPECT_THROW(batch.commit(), std::runtime_error);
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
        EXPECT_EQ(fileSize(), sizeBefore);
        EXPECT_EQ(PreferencesStore(path()).getString(QStringLiteral("before")),
                  QStringLiteral("b"));
        batch.commit();
    }
    const PreferencesStore reopened(path());
    EXPECT_EQ(reopened.getString(QStringLiteral("a")), QStringLiteral("2"));
    EXPECT_EQ(reopened.getStringList(QStringLiteral("list")), QStringList{QStringLiteral("x")});
    EXPECT_FALSE(reopened.contains(QStringLiteral("before")));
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
    EXPECT_FALSE(store.contains(QStringLiteral("auth_username")));
    store.setString(QStringLiteral("auth_username"), QStringLiteral("demo"));
    EXPECT_EQ(PreferencesStore(path()).getString(QStringLiteral("auth_username")),
              QStringLiteral("demo"));
}

TEST_F(PreferencesStoreTest, TheFileStaysBoundedUnderManyLargeWrites) {
    const QString big(300'000, QLatin1Char('x'));
    {
        PreferencesStore store(path());
        store.setString(QStringLiteral("stable"), QStringLiteral("still here"));
        for (int round = 0; round < 40; ++round) {
            store.setString(QStringLiteral("big"), big + QString::number(round));
            EXPECT_LT(fileSize(), 6'000'000) << round;
        }
    }
    const PreferencesStore reopened(path());
    EXPECT_EQ(reopened.getString(QStringLiteral("big")), big + QStringLiteral("39"));
    EXPECT_EQ(reopened.getString(QStringLiteral("stable")), QStringLiteral("still here"));
}

} // namespace
} // namespace veyra
