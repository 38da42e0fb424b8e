#include "platform/store_owner_lock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace veyra {

namespace {

// An owner writes its process id into the lock file right after creating it, so a file that
// still says nothing readable after this long was left by a process that died in between.
constexpr qint64 unreadableLockGraceMs = 10000;

} // namespace

StoreOwnerLock::StoreOwnerLock(const QString& dataDir)
    : _filePath(QDir(dataDir).filePath(fileName())), _lock(_filePath) {
    // QLockFile's default also counts a lock older than 30 s as stale, which would hand the
    // store of a long-running owner to a second process. Only an owner that no longer runs
    // leaves a stale lock.
    _lock.setStaleLockTime(0);
}

StoreOwnerLock::~StoreOwnerLock() = default;

QString StoreOwnerLock::fileName() {
    return QStringLiteral("veyra.lock");
}

StoreOwnerLock::Status StoreOwnerLock::tryAcquire() {
    if (_lock.isLocked()) {
        return Status::acquired;
    }
    if (_lock.tryLock(0)) {
        return Status::acquired;
    }
    if (_lock.error() != QLockFile::LockFailedError) {
        return Status::unavailable;
    }
    if (_recoverUnreadableLock() && _lock.tryLock(0)) {
        return Status::acquired;
    }
    return _lock.error() == QLockFile::LockFailedError ? Status::heldElsewhere
                                                       : Status::unavailable;
}

void StoreOwnerLock::release() {
    _lock.unlock();
}

std::optional<qint64> StoreOwnerLock::ownerProcessId() const {
    qint64 pid = 0;
    QString hostName;
    QString application;
    if (!_lock.getLockInfo(&pid, &hostName, &application)) {
        return std::nullopt;
    }
    return pid;
}

// QLockFile recovers a lock whose owner process is gone, but only when the file names that
// process. A process killed between creating the file and writing into it leaves a file that
// names nobody, and QLockFile would then refuse the store forever.
bool StoreOwnerLock::_recoverUnreadableLock() {
    qint64 pid = 0;
    QString hostName;
    QString application;
    if (_lock.getLockInfo(&pid, &hostName, &application)) {
        return false;
    }
    const QFileInfo file(_filePath);
    if (!file.exists()) {
        return true;
    }
    const qint64 age = file.lastModified().msecsTo(QDateTime::currentDateTime());
    if (age >= 0 && age < unreadableLockGraceMs) {
        return false;
    }
    return _lock.removeStaleLockFile();
}

} // namespace veyra
