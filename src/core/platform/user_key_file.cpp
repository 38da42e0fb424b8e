/*
 * Keeps the per-user key in a file on systems other than Windows. A read opens the file, checks it
 * through the open descriptor and sorts the outcome into four states; only an absent or broken
 * file leads to a new key. That key is written and synced under a temporary name, then put in
 * place in one step and read back, so processes starting together end up with the same key.
 */
#include "platform/user_key_file.h"

#ifndef Q_OS_WIN

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace veyra {

static_assert(std::tuple_size_v<UserKey> == crypto_secretbox_KEYBYTES);

namespace {

// The state decides what may be overwritten: absent and broken files are replaced, while a refused
// one (a link, another owner, a failed open) is left as it is.
enum class KeyFileState { usable, absent, broken, refused };

struct KeyFileReading {
    KeyFileState state;
    UserKey key{};
};

class Descriptor {
public:
    explicit Descriptor(int descriptor) : _descriptor(descriptor) {}
    ~Descriptor() {
        if (_descriptor >= 0) {
            ::close(_descriptor);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _descriptor; }

private:
    int _descriptor;
};

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

// Takes the error as a parameter because cleanup between the failing call and this one may change
// errno.
[[noreturn]] void fail(const QString& what, const QString& path, int error) {
    throw std::runtime_error(QStringLiteral("Could not %1 the key file %2: %3")
                                 .arg(what, path, QString::fromLocal8Bit(std::strerror(error)))
                                 .toStdString());
}

// Repeats `transfer` (read or write) until `size` bytes have moved; false on an error or an
// early end of file.
template <typename Byte, typename Transfer>
bool transferExactly(int descriptor, Byte* buffer, std::size_t size, Transfer transfer) {
    std::size_t done = 0;
    while (done < size) {
        // One call may move fewer bytes than asked: if 20 of 32 arrive, the next round asks for 12
        // at buffer + 20.
        const ssize_t count = transfer(descriptor, buffer + done, size - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

bool readExactly(int descriptor, unsigned char* buffer, std::size_t size) {
    return transferExactly(descriptor, buffer, size, ::read);
}

bool writeExactly(int descriptor, const unsigned char* buffer, std::size_t size) {
    return transferExactly(descriptor, buffer, size, ::write);
}

KeyFileReading readKeyFile(const QString& path) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a link. The checks below
    // use the descriptor, not the path, so they concern the very file the key is read from, even
    // if the name is replaced meanwhile.
    const Descriptor file(::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) {
            return {KeyFileState::absent};
        }
        qWarning().noquote() << "Key file cannot be opened:" << path << std::strerror(errno);
        return {KeyFileState::refused};
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid()) {
        qWarning().noquote() << "Key file is not a private file of this user:" << path;
        return {KeyFileState::refused};
    }
    // Any permission for group or others counts: 0640 & 077 leaves 040 and is repaired, 0600 & 077
    // leaves 0.
    if ((status.st_mode & 077) != 0) {
        // Someone else may have read it meanwhile, but discarding it would lose every saved
        // password at once; closing the gap is the useful repair.
        if (::fchmod(file.get(), S_IRUSR | S_IWUSR) != 0) {
            qWarning().noquote() << "Key file is readable by others and cannot be made private:"
                                 << path;
            return {KeyFileState::refused};
        }
        qWarning().noquote() << "Key file was readable by others and has been made private:"
                             << path;
    }
    KeyFileReading reading{KeyFileState::broken};
    // Only exactly 32 bytes make a key; a shorter or longer file is broken, and whatever was
    // partly read is wiped.
    if (status.st_size != static_cast<off_t>(reading.key.size()) ||
        !readExactly(file.get(), reading.key.data(), reading.key.size())) {
        sodium_memzero(reading.key.data(), reading.key.size());
        return reading;
    }
    reading.state = KeyFileState::usable;
    return reading;
}

void syncFolderOf(const QString& path) {
    // The new name is an entry in the folder, so the folder needs its own sync to keep it through
    // a power loss. A failure here is ignored.
    const Descriptor folder(::open(nativePath(QFileInfo(path).absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) {
        ::fsync(folder.get());
    }
}

// Writes a fresh key to a private temporary file beside the key file and returns its path.
QByteArray writeTemporaryKey(const QString& path, const UserKey& key) {
    // Staying in the key file's folder keeps both names on one file system, which link() and
    // rename() require.
    QByteArray temporaryPath = nativePath(path) + ".XXXXXX";
    // mkstemp creates the file with mode 0600, so the key is never readable by others.
    const Descriptor file(::mkostemp(temporaryPath.data(), O_CLOEXEC));
    if (file.get() < 0) {
        fail(QStringLiteral("create"), path, errno);
    }
    // The contents must be on disk before the file gets its final name, or a crash could leave
    // that name on an incomplete key.
    if (!writeExactly(file.get(), key.data(), key.size()) || ::fsync(file.get()) != 0) {
        const int error = errno;
        ::unlink(temporaryPath.constData());
        fail(QStringLiteral("write"), path, error);
    }
    return temporaryPath;
}

// Puts a new key in place: where there is none yet with link(), which fails if another process
// placed its key first (then that key wins); over a broken key file with rename().
void installNewKey(const QString& path, KeyFileState previous) {
    UserKey key{};
    randombytes_buf(key.data(), key.size());
    const QByteArray temporaryPath = writeTemporaryKey(path, key);
    sodium_memzero(key.data(), key.size());
    const QByteArray finalPath = nativePath(path);
    const int result = previous == KeyFileState::absent
                           ? ::link(temporaryPath.constData(), finalPath.constData())
                           : ::rename(temporaryPath.constData(), finalPath.constData());
    // Saved before unlink() can change it. After link() the file has two names and unlink() drops
    // the temporary one; after rename() that name is already gone.
    const int error = errno;
    ::unlink(temporaryPath.constData());
    // EEXIST means another process placed its key first, which counts as success here because the
    // caller reads the file again.
    if (result != 0 && error != EEXIST) {
        fail(QStringLiteral("install"), path, error);
    }
    syncFolderOf(path);
}

} // namespace

std::optional<UserKey> readUserKey(const QString& keyFilePath) {
    KeyFileReading reading = readKeyFile(keyFilePath);
    if (reading.state != KeyFileState::usable) {
        return std::nullopt;
    }
    return reading.key;
}

UserKey readOrCreateUserKey(const QString& keyFilePath) {
    KeyFileReading reading = readKeyFile(keyFilePath);
    if (reading.state == KeyFileState::absent || reading.state == KeyFileState::broken) {
        installNewKey(keyFilePath, reading.state);
        // Takes the key from the file, not from the one just generated, since another process's
        // key may have won.
        reading = readKeyFile(keyFilePath);
    }
    if (reading.state != KeyFileState::usable) {
        throw std::runtime_error(
            QStringLiteral("No usable key file at %1").arg(keyFilePath).toStdString());
    }
    return reading.key;
}

} // namespace veyra

#endif
