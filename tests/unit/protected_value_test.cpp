/*
 * Checks that a text sealed with a key file opens again with that key, and that whatever cannot be
 * opened reads as missing. Some tests call protectValue and unprotectValue with a key path; others
 * go through the store, which keeps the sealed form as an ordinary text and its key beside the
 * journal. Sealing creates an absent key and replaces a broken one, while reading creates none. A
 * key file that is a link is refused by both: reading gives nullopt and sealing throws.
 */
#include "platform/preferences_store.h"
#include "platform/protected_value.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace veyra {
namespace {

// Mixes a space, punctuation, Chinese characters and a final line end, so trimming or a narrow
// encoding would show. The tests search the stored bytes for parts of it.
const QString password = QStringLiteral("veyra 2026,@密码\n");

class ProtectedValueTest : public ::testing::Test {
protected:
    QString path() const { return _folder.filePath(QStringLiteral("preferences.journal")); }
    QString keyPath() const { return _folder.filePath(QStringLiteral("preferences.key")); }
    mode_t keyMode() const {
        // lstat describes the entry itself and does not follow a link. If it fails, the zeroed
        // struct makes the mode 0, and the mask drops the file type bits.
        struct stat status {};
        EXPECT_EQ(::lstat(QFile::encodeName(keyPath()).constData(), &status), 0);
        return status.st_mode & 0777;
    }

    QTemporaryDir _folder;
};

TEST_F(ProtectedValueTest, RoundTripsThroughAFreshStoreAndIsNeverStoredInClear) {
    {
        PreferencesStore store(path());
        EXPECT_EQ(store.keyFilePath(), keyPath());
        store.setProtectedString(QStringLiteral("auth_password"), password);
        store.setProtectedString(QStringLiteral("login_form_password"), QString());
        EXPECT_EQ(store.getProtectedString(QStringLiteral("auth_password")), password);
        // Reading the key as plain text returns the sealed form, because both kinds of value share
        // the same keys.
        const QString stored = *store.getString(QStringLiteral("auth_password"));
        EXPECT_TRUE(stored.startsWith(QStringLiteral("sodium:v1:"))) << stored.toStdString();
        EXPECT_FALSE(stored.contains(QStringLiteral("veyra")));
    }
    const PreferencesStore reopened(path());
    EXPECT_EQ(reopened.getProtectedString(QStringLiteral("auth_password")), password);
    // An empty text must come back as present and empty; nullopt would fail this comparison.
    EXPECT_EQ(reopened.getProtectedString(QStringLiteral("login_form_password")), QString());

    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("veyra 2026"));
    EXPECT_FALSE(bytes.contains(QStringLiteral("密码").toUtf8()));
}

TEST_F(ProtectedValueTest, SealingTwiceGivesDifferentFormsOfTheSameText) {
    const QString first = protectValue(password, keyPath());
    const QString second = protectValue(password, keyPath());
    // The text and the key are the same, yet the forms differ, so comparing stored forms cannot
    // tell whether two texts are equal.
    EXPECT_NE(first, second);
    EXPECT_EQ(unprotectValue(first, keyPath()), password);
    EXPECT_EQ(unprotectValue(second, keyPath()), password);
}

TEST_F(ProtectedValueTest, TheKeyFileIsPrivateAndALooseOneIsMadePrivate) {
    const QString sealed = protectValue(password, keyPath());
    EXPECT_EQ(keyMode(), 0600u);
    EXPECT_EQ(QFileInfo(keyPath()).size(), 32);

    ASSERT_EQ(::chmod(QFile::encodeName(keyPath()).constData(), 0644), 0);
    // Opening a value also tightens the mode of a key file that others could read; the next line
    // checks that.
    EXPECT_EQ(unprotectValue(sealed, keyPath()), password);
    EXPECT_EQ(keyMode(), 0600u);
}

TEST_F(ProtectedValueTest, ValuesThatCannotBeOpenedCountAsMissing) {
    const QString sealed = protectValue(password, keyPath());
    const QString payload = sealed.mid(QStringLiteral("sodium:v1:").size());
    QString flipped = sealed;
    // Keeps clear of the last four characters, where base64 may hold padding or unused bits, so
    // the changed letter alters a real byte.
    const qsizetype middle = flipped.size() - 5;
    flipped[middle] = flipped[middle] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

    // Covers each way to fail: no prefix, no payload, invalid base64, too few bytes, another
    // prefix before a good payload, one changed letter and a cut end.
    const QStringList unreadable = {
        password,
        QString(),
        QStringLiteral("sodium:v1:"),
        QStringLiteral("sodium:v1:!!not base64!!"),
        QStringLiteral("sodium:v1:AAAA"),
        QStringLiteral("sodium:v2:") + payload,
        QStringLiteral("dpapi:v1:") + payload,
        flipped,
        sealed.left(sealed.size() - 4),
    };
    for (const QString& stored : unreadable) {
        EXPECT_EQ(unprotectValue(stored, keyPath()), std::nullopt) << stored.toStdString();
    }

    PreferencesStore store(path());
    store.setString(QStringLiteral("auth_password"), password);
    EXPECT_EQ(store.getProtectedString(QStringLiteral("auth_password")), std::nullopt);
    EXPECT_EQ(store.getProtectedString(QStringLiteral("missing")), std::nullopt);
}

TEST_F(ProtectedValueTest, ALostKeyMakesOldValuesMissingAndNewOnesWork) {
    PreferencesStore store(path());
    store.setProtectedString(QStringLiteral("auth_password"), password);
    ASSERT_TRUE(QFile::remove(keyPath()));
    // The store stays open, so a key remembered in memory would still open the value. Missing here
    // means the key file is needed for each read.
    EXPECT_EQ(store.getProtectedString(QStringLiteral("auth_password")), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(keyPath())) << "reading must not create a key";

    store.setProtectedString(QStringLiteral("auth_password"), password);
    EXPECT_EQ(store.getProtectedString(QStringLiteral("auth_password")), password);
}

TEST_F(ProtectedValueTest, ABrokenKeyFileIsReplacedWhenAValueIsSealed) {
    {
        QFile file(keyPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Five bytes in place of the 32 a key has; the scope closes the file before sealing looks
        // at it.
        file.write("short");
    }
    const QString sealed = protectValue(password, keyPath());
    EXPECT_EQ(QFileInfo(keyPath()).size(), 32);
    EXPECT_EQ(keyMode(), 0600u);
    EXPECT_EQ(unprotectValue(sealed, keyPath()), password);
}

TEST_F(ProtectedValueTest, AKeyFileThatIsALinkOrSomeoneElsesIsRefused) {
    const QString realKey = _folder.filePath(QStringLiteral("elsewhere.key"));
    // Sealed with the very key the link will point to, so the refusal below comes from the link
    // and not from a wrong key.
    const QString sealed = protectValue(password, realKey);
    ASSERT_TRUE(QFile::link(realKey, keyPath()));
    EXPECT_EQ(unprotectValue(sealed, keyPath()), std::nullopt);
    EXPECT_THROW(protectValue(password, keyPath()), std::runtime_error);

    // The link checks have already run at this point; only the ownership part is skipped.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "changing a file's owner needs root";
    }
    // Root can still read the file after this, so the refusal must come from the check of its
    // owner and not from a failed open.
    ASSERT_EQ(::chown(QFile::encodeName(realKey).constData(), 65534, 65534), 0);
    EXPECT_EQ(unprotectValue(sealed, realKey), std::nullopt);
    EXPECT_THROW(protectValue(password, realKey), std::runtime_error);
}

} // namespace
} // namespace veyra
