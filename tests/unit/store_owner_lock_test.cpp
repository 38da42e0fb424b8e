/*
 * Checks that one owner at a time holds a store folder, first on the lock alone and then through
 * AppContext. A StoreOwnerLock reports acquired, heldElsewhere or unavailable, and gives the
 * folder up on release or destruction. An AppContext asked to own its store throws StoreInUseError
 * when the folder is taken, while one that does not ask may open the same folder beside the owner.
 * The tests share no state, as the fixture gives each its own temporary folder.
 */
#include "platform/store_owner_lock.h"
#include "services/app_context.h"
#include "services/store_in_use_error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace veyra {
namespace {

using Status = StoreOwnerLock::Status;

class StoreOwnerLockTest : public ::testing::Test {
protected:
    QString lockPath() const { return _folder.filePath(StoreOwnerLock::fileName()); }

    // Plants a lock file of a chosen age. The first close flushes the content, so no later write
    // can move the modification time again. setFileTime needs an open file, and ReadWrite reopens
    // it without emptying it as WriteOnly would.
    void writeLockFile(const QByteArray& content, const QDateTime& modified) const {
        QFile file(lockPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    // The id of a process that has ended: nothing runs under it any more (short of reuse).
    static qint64 endedProcessId() {
        QProcess process;
        process.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
        // The id has to be read while the process runs, since QProcess reports 0 once it has
        // ended. A failed start gives 0 as well, which the caller rejects.
        const qint64 id = process.waitForStarted() ? process.processId() : 0;
        process.waitForFinished();
        return id;
    }

    QTemporaryDir _folder;
};

TEST_F(StoreOwnerLockTest, OneOwnerAtATimeAndTheLockGoesWithItsOwner) {
    auto first = std::make_unique<StoreOwnerLock>(_folder.path());
    ASSERT_EQ(first->tryAcquire(), Status::acquired);
    EXPECT_TRUE(first->isAcquired());
    EXPECT_TRUE(QFileInfo::exists(lockPath()));
    EXPECT_EQ(first->tryAcquire(), Status::acquired) << "acquiring again keeps the lock";

    // Ownership belongs to the lock object, not to the process: a second object in this same
    // process is refused and is told this process's own id.
    StoreOwnerLock second(_folder.path());
    EXPECT_EQ(second.tryAcquire(), Status::heldElsewhere);
    EXPECT_FALSE(second.isAcquired());
    EXPECT_EQ(second.ownerProcessId(), QCoreApplication::applicationPid());

    first->release();
    EXPECT_FALSE(first->isAcquired());
    EXPECT_EQ(second.tryAcquire(), Status::acquired);
    EXPECT_EQ(first->tryAcquire(), Status::heldElsewhere);

    // Destroying the owner frees the store for the next one.
    auto third = std::make_unique<StoreOwnerLock>(_folder.path());
    EXPECT_EQ(third->tryAcquire(), Status::heldElsewhere);
    second.release();
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
    EXPECT_EQ(third->tryAcquire(), Status::acquired);
    third.reset();
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
}

// Lock files the owner never removed: from a process that is gone, from one that died before it
// wrote its id, and from one that may still be writing it.
TEST_F(StoreOwnerLockTest, LeftoverLockFilesAreRecoveredOnlyWhenNobodyCanOwnThem) {
    const qint64 ended = endedProcessId();
    ASSERT_GT(ended, 0);
    // Age matters where the file names no readable owner: an empty file an hour old is taken over,
    // while a fresh one may still be being written. Where an id can be read, the process decides.
    // An ended one loses the lock even if the file is recent, and a running one on this host keeps
    // it after an hour.
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-3600);
    const QDateTime justNow = QDateTime::currentDateTime();
    struct Case {
        const char* name;
        QByteArray content;
        QDateTime modified;
        Status expected;
    };
    const std::vector<Case> cases{
        {"owner gone, recent",
         QByteArray::number(ended) + "\nveyra_app\n" + QSysInfo::machineHostName().toUtf8() + "\n",
         justNow, Status::acquired},
        {"owner gone, old",
         QByteArray::number(ended) + "\nveyra_app\n" + QSysInfo::machineHostName().toUtf8() + "\n",
         longAgo, Status::acquired},
        {"empty, old", QByteArray(), longAgo, Status::acquired},
        {"garbage, old", QByteArray("\xff\xfe not a lock\n"), longAgo, Status::acquired},
        {"empty, being written", QByteArray(), justNow, Status::heldElsewhere},
        {"this process on this host",
         QByteArray::number(QCoreApplication::applicationPid()) + "\nveyra_unit_tests\n" +
             QSysInfo::machineHostName().toUtf8() + "\n",
         longAgo, Status::heldElsewhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLockFile(c.content, c.modified);
        StoreOwnerLock lock(_folder.path());
        EXPECT_EQ(lock.tryAcquire(), c.expected);
        lock.release();
        // A refused lock can leave the planted file behind, so it is removed before the next case.
        QFile::remove(lockPath());
    }
}

TEST_F(StoreOwnerLockTest, AFolderThatTakesNoFileIsUnavailable) {
    // A plain file in place of the folder makes creating the lock file fail whatever rights the
    // user has, so the result must be unavailable and not heldElsewhere.
    const QString notAFolder = _folder.filePath(QStringLiteral("plain-file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    StoreOwnerLock lock(notAFolder);
    EXPECT_EQ(lock.tryAcquire(), Status::unavailable);
    EXPECT_FALSE(lock.isAcquired());
}

TEST_F(StoreOwnerLockTest, AContextThatOwnsTheStoreKeepsOthersOutButNotPrivateContexts) {
    AppContextOptions owning;
    owning.dataDir = _folder.filePath(QStringLiteral("data"));
    owning.documentsDir = _folder.filePath(QStringLiteral("documents"));
    owning.ownStore = true;
    auto owner = std::make_unique<AppContext>(owning);
    EXPECT_TRUE(owner->ownsStore());
    // Writes a preference so that the journal has content to compare after the refused attempt and
    // to read from the private context.
    owner->preferences().setString(QStringLiteral("login_account"), QStringLiteral("demo"));
    const QString journal = owner->preferences().filePath();
    QFile before(journal);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytesBefore = before.readAll();

    // The refusal comes from the constructor, so the failure line is reached only if a second
    // owner gets in.
    try {
        AppContext second(owning);
        ADD_FAILURE() << "a second owner was let in";
    } catch (const StoreInUseError& busy) {
        EXPECT_EQ(busy.ownerProcessId(), QCoreApplication::applicationPid());
        EXPECT_TRUE(busy.message().startsWith(QStringLiteral("Veyra 已在运行")))
            << busy.message().toStdString();
        EXPECT_EQ(QString::fromUtf8(busy.what()), busy.message());
    }
    // The refused context must leave the owner's preferences file byte for byte as it was.
    QFile after(journal);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytesBefore);

    AppContextOptions privateOptions = owning;
    privateOptions.ownStore = false;
    {
        AppContext unowned(privateOptions);
        EXPECT_FALSE(unowned.ownsStore());
        EXPECT_EQ(unowned.preferences().getString(QStringLiteral("login_account")),
                  QStringLiteral("demo"));
    }
    AppContext::setCurrent(nullptr);

    // The owner has to be gone first; otherwise the next constructor would throw StoreInUseError.
    owner.reset();
    AppContext next(owning);
    EXPECT_TRUE(next.ownsStore());
}

} // namespace
} // namespace veyra
