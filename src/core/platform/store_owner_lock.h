#pragma once

#include <QLockFile>
#include <QString>
#include <optional>

namespace veyra {

// Makes one process the owner of the per-user store in a data folder: the preferences journal,
// its key file and (through the same process) the user's scope files. Two processes writing one
// journal lose writes when one of them compacts it while the other still appends to the old
// file, so whoever opens the store takes this lock first and leaves the store alone when it
// cannot.
//
// The lock is a file in the data folder (QLockFile). A lock left by a process that no longer
// runs (killed, crashed, powered off) is recovered by the next tryAcquire(); a live owner is
// never overruled, however long it has held the lock.
class StoreOwnerLock {
public:
    enum class Status {
        acquired,      // this object owns the store until it is destroyed or released
        heldElsewhere, // another live process (or another lock object of this one) owns it
        unavailable,   // the lock file cannot be created: the folder is missing or not writable
    };

    // A lock over `dataDir`; nothing is taken until tryAcquire().
    explicit StoreOwnerLock(const QString& dataDir);
    ~StoreOwnerLock();
    StoreOwnerLock(const StoreOwnerLock&) = delete;
    StoreOwnerLock& operator=(const StoreOwnerLock&) = delete;

    // Takes the lock without waiting. Acquiring a lock this object already holds succeeds.
    Status tryAcquire();
    void release();
    bool isAcquired() const { return _lock.isLocked(); }

    QString filePath() const { return _filePath; }
    // The process id recorded by the current owner when another process holds the lock.
    std::optional<qint64> ownerProcessId() const;

    // The name of the lock file inside the data folder.
    static QString fileName();

private:
    bool _recoverUnreadableLock();

    QString _filePath;
    QLockFile _lock;
};

} // namespace veyra
