// The preferences journal file → its loader, with whole, torn and corrupted records; then one
// more write over what was loaded, which must read back as written.
//
// The records of a journal carry checksums that random bytes never match, so the input describes
// the file and the harness seals the records:
//   byte 0     flags: 1 = the rest is the file as it is; 2 = spoil the checksum of the last whole
//              record; 4 = leave out the magic
//   then       records, each a 2-byte little-endian payload length and the payload; a record
//              cut off by the end of the input is written cut off, as a torn write leaves it.
#include "fuzz_check.h"
#include "platform/preferences_journal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <sodium.h>

using namespace veyra;

namespace {

constexpr char magic[] = "VEYRAPJ1";
constexpr int hashSize = 16;

QByteArray lengthBytes(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return bytes;
}

QByteArray checksum(const QByteArray& payload) {
    unsigned char hash[hashSize];
    crypto_generichash(hash, hashSize, reinterpret_cast<const unsigned char*>(payload.constData()),
                       static_cast<unsigned long long>(payload.size()), nullptr, 0);
    return QByteArray(reinterpret_cast<const char*>(hash), hashSize);
}

QByteArray journalFile(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int flags = input.isEmpty() ? 0 : static_cast<unsigned char>(input[0]);
    if ((flags & 1) != 0) {
        return input.mid(1);
    }
    QByteArray file = (flags & 4) != 0 ? QByteArray() : QByteArray(magic);
    qsizetype position = 1;
    qsizetype lastWhole = -1;
    while (position + 2 <= input.size()) {
        const qsizetype length = static_cast<unsigned char>(input[position]) |
                                 (static_cast<unsigned char>(input[position + 1]) << 8);
        position += 2;
        const QByteArray payload = input.mid(position, length);
        if (payload.size() < length) {
            // The header names the full length; only part of the payload made it.
            file += lengthBytes(static_cast<quint32>(length)) + checksum(payload) + payload;
            break;
        }
        lastWhole = file.size();
        file += lengthBytes(static_cast<quint32>(length)) + checksum(payload) + payload;
        position += length;
    }
    if ((flags & 2) != 0 && lastWhole >= 0) {
        file[lastWhole + 4] = static_cast<char>(file[lastWhole + 4] ^ 0x5a);
    }
    return file;
}

// Texts that UTF-8 cannot carry (a lone surrogate, which only a splice can cut out of a pair)
// are written as replacement characters, so they cannot read back exactly.
bool utf8Exact(const QString& text) {
    return QString::fromUtf8(text.toUtf8()) == text;
}

bool utf8Exact(const PreferenceMap& state) {
    for (const auto& [key, value] : state) {
        if (!utf8Exact(key)) {
            return false;
        }
        if (const auto* text = std::get_if<QString>(&value); text && !utf8Exact(*text)) {
            return false;
        }
        if (const auto* list = std::get_if<QStringList>(&value)) {
            for (const QString& item : *list) {
                if (!utf8Exact(item)) {
                    return false;
                }
            }
        }
    }
    return true;
}

// One change over the loaded state: a part of a long text where there is one (recorded as a
// splice), else a new key.
PreferenceChange nextChange(const PreferenceMap& state, size_t size) {
    for (const auto& [key, value] : state) {
        if (const auto* text = std::get_if<QString>(&value); text && text->size() >= 80) {
            QString changed = *text;
            changed.replace(text->size() / 2, 1, QStringLiteral("✓"));
            return {key, PreferenceValue(changed)};
        }
    }
    return {QStringLiteral("fuzz_written"), PreferenceValue(QString::number(size))};
}

QString journalPath() {
    // Memory-backed when possible: every input writes and syncs the file twice.
    static const QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                          ? QStringLiteral("/dev/shm/veyra-fuzz-XXXXXX")
                                          : QDir::tempPath() +
                                                QStringLiteral("/veyra-fuzz-XXXXXX"));
    return folder.filePath(QStringLiteral("preferences.journal"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = journalPath();
    {
        QFile file(path);
        VEYRA_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "file written");
        file.write(journalFile(data, size));
    }
    PreferencesJournal journal(path);
    const PreferenceMap loaded = journal.load();
    VEYRA_FUZZ_CHECK(PreferencesJournal(path).load() == loaded, "loading changes nothing");

    const PreferenceChange change = nextChange(loaded, size);
    PreferenceMap after = loaded;
    after.insert_or_assign(change.key, *change.value);
    journal.write({change}, loaded, after);
    const PreferenceMap reloaded = PreferencesJournal(path).load();
    // A splice in the middle of a long text may cut a surrogate pair, and a lone half cannot
    // be stored exactly either.
    if (utf8Exact(loaded) && utf8Exact(after)) {
        VEYRA_FUZZ_CHECK(reloaded == after, "a write after a load reads back with all before it");
    }
    return 0;
}
