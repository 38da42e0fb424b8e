#include "platform/preferences_journal.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <sodium.h>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace veyra {

namespace {

// File layout: the magic, then records. A record is the payload length (4 bytes, little endian),
// a 16-byte BLAKE2b hash of the payload and the payload. The payload is a sequence of changes:
// one byte for the kind, the key, and the value of that kind. Texts are a length and UTF-8.
constexpr char magic[] = "VEYRAPJ1";
constexpr qsizetype magicSize = sizeof(magic) - 1;
constexpr qsizetype hashSize = 16;
constexpr qsizetype recordHeaderSize = 4 + hashSize;
// Below this size the journal is never rewritten just for being long.
constexpr qint64 minimumRewriteSize = 1 << 20;
constexpr qint64 rewriteGrowthFactor = 4;

enum class ChangeKind : char { removal = 0, text = 1, boolean = 2, list = 3 };

void appendLength(QByteArray& out, quint32 value) {
    const char bytes[4] = {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff),
                           static_cast<char>((value >> 16) & 0xff),
                           static_cast<char>((value >> 24) & 0xff)};
    out.append(bytes, 4);
}

void appendText(QByteArray& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    appendLength(out, static_cast<quint32>(utf8.size()));
    out.append(utf8);
}

void appendChange(QByteArray& out, const QString& key,
                  const std::optional<PreferenceValue>& value) {
    if (!value) {
        out.append(static_cast<char>(ChangeKind::removal));
        appendText(out, key);
        return;
    }
    if (const auto* text = std::get_if<QString>(&*value)) {
        out.append(static_cast<char>(ChangeKind::text));
        appendText(out, key);
        appendText(out, *text);
    } else if (const auto* flag = std::get_if<bool>(&*value)) {
        out.append(static_cast<char>(ChangeKind::boolean));
        appendText(out, key);
        out.append(static_cast<char>(*flag ? 1 : 0));
    } else {
        const auto& list = std::get<QStringList>(*value);
        out.append(static_cast<char>(ChangeKind::list));
        appendText(out, key);
        appendLength(out, static_cast<quint32>(list.size()));
        for (const QString& item : list) {
            appendText(out, item);
        }
    }
}

QByteArray hashOf(const char* data, qsizetype size) {
    QByteArray hash(hashSize, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hashSize,
                       reinterpret_cast<const unsigned char*>(data),
                       static_cast<unsigned long long>(size), nullptr, 0);
    return hash;
}

QByteArray recordOf(const QByteArray& payload) {
    QByteArray record;
    record.reserve(recordHeaderSize + payload.size());
    appendLength(record, static_cast<quint32>(payload.size()));
    record.append(hashOf(payload.constData(), payload.size()));
    record.append(payload);
    return record;
}

QByteArray snapshotRecord(const PreferenceMap& state) {
    QByteArray payload;
    for (const auto& [key, value] : state) {
        appendChange(payload, key, value);
    }
    return recordOf(payload);
}

// Reads what appendChange and friends wrote; every read checks the bounds first.
class PayloadReader {
public:
    PayloadReader(const char* data, qsizetype size) : _data(data), _size(size) {}

    bool atEnd() const { return _position == _size; }

    std::optional<quint32> length() {
        if (_size - _position < 4) {
            return std::nullopt;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(_data + _position);
        _position += 4;
        return static_cast<quint32>(bytes[0]) | (static_cast<quint32>(bytes[1]) << 8) |
               (static_cast<quint32>(bytes[2]) << 16) | (static_cast<quint32>(bytes[3]) << 24);
    }

    std::optional<char> byte() {
        if (_position >= _size) {
            return std::nullopt;
        }
        return _data[_position++];
    }

    std::optional<QString> text() {
        const auto size = length();
        if (!size || _size - _position < static_cast<qsizetype>(*size)) {
            return std::nullopt;
        }
        QString text = QString::fromUtf8(_data + _position, static_cast<qsizetype>(*size));
        _position += static_cast<qsizetype>(*size);
        return text;
    }

private:
    const char* _data;
    qsizetype _size;
    qsizetype _position = 0;
};

std::optional<PreferenceChange> readChange(PayloadReader& reader) {
    const auto kind = reader.byte();
    auto key = reader.text();
    if (!kind || !key) {
        return std::nullopt;
    }
    switch (static_cast<ChangeKind>(*kind)) {
    case ChangeKind::removal:
        return PreferenceChange{std::move(*key), std::nullopt};
    case ChangeKind::text: {
        auto text = reader.text();
        if (!text) {
            return std::nullopt;
        }
        return PreferenceChange{std::move(*key), PreferenceValue(std::move(*text))};
    }
    case ChangeKind::boolean: {
        const auto flag = reader.byte();
        if (!flag || (*flag != 0 && *flag != 1)) {
            return std::nullopt;
        }
        return PreferenceChange{std::move(*key), PreferenceValue(*flag == 1)};
    }
    case ChangeKind::list: {
        const auto count = reader.length();
        if (!count) {
            return std::nullopt;
        }
        QStringList list;
        for (quint32 index = 0; index < *count; ++index) {
            auto item = reader.text();
            if (!item) {
                return std::nullopt;
            }
            list.append(std::move(*item));
        }
        return PreferenceChange{std::move(*key), PreferenceValue(std::move(list))};
    }
    }
    return std::nullopt;
}

// The changes of one payload, or nothing when it is malformed (then none of them apply).
std::optional<std::vector<PreferenceChange>> readPayload(const char* data, qsizetype size) {
    PayloadReader reader(data, size);
    std::vector<PreferenceChange> changes;
    while (!reader.atEnd()) {
        auto change = readChange(reader);
        if (!change) {
            return std::nullopt;
        }
        changes.push_back(std::move(*change));
    }
    return changes;
}

void applyChange(PreferenceMap& state, PreferenceChange change) {
    if (change.value) {
        state.insert_or_assign(std::move(change.key), std::move(*change.value));
    } else {
        state.erase(change.key);
    }
}

bool syncToDisk(QFile& file) {
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fdatasync(file.handle()) == 0;
#endif
}

// Makes a rename inside the folder durable (a no-op where the system does not need it).
void syncFolder(const QString& folderPath) {
#ifndef Q_OS_WIN
    const int descriptor = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
#else
    Q_UNUSED(folderPath);
#endif
}

} // namespace

PreferencesJournal::PreferencesJournal(QString filePath) : _filePath(std::move(filePath)) {
    if (sodium_init() < 0) {
        throw std::runtime_error("The cryptography library could not be initialised");
    }
}

PreferenceMap PreferencesJournal::load() {
    _appendFile.close();
    _needsRewrite = true;
    _fileSize = 0;
    PreferenceMap state;
    QFile file(_filePath);
    if (!file.exists()) {
        return state;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Preferences file could not be read, starting empty:" << _filePath
                             << file.errorString();
        return state;
    }
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(QByteArrayView(magic, magicSize))) {
        qWarning().noquote() << "Preferences file has an unknown format, starting empty:"
                             << _filePath;
        return state;
    }
    qsizetype position = magicSize;
    while (bytes.size() - position >= recordHeaderSize) {
        PayloadReader header(bytes.constData() + position, 4);
        const qsizetype payloadSize = static_cast<qsizetype>(*header.length());
        const qsizetype payloadStart = position + recordHeaderSize;
        if (bytes.size() - payloadStart < payloadSize) {
            break;
        }
        const char* payload = bytes.constData() + payloadStart;
        if (hashOf(payload, payloadSize) != bytes.mid(position + 4, hashSize)) {
            break;
        }
        auto changes = readPayload(payload, payloadSize);
        if (!changes) {
            break;
        }
        for (auto& change : *changes) {
            applyChange(state, std::move(change));
        }
        position = payloadStart + payloadSize;
    }
    if (position != bytes.size()) {
        qWarning().noquote() << "Preferences file ends with an incomplete write, which is dropped:"
                             << _filePath;
        return state;
    }
    _fileSize = bytes.size();
    _rewrittenSize = magicSize + snapshotRecord(state).size();
    _needsRewrite = _fileSize > std::max(minimumRewriteSize, rewriteGrowthFactor * _rewrittenSize);
    return state;
}

void PreferencesJournal::write(const std::vector<PreferenceChange>& changes,
                               const PreferenceMap& stateAfter) {
    if (changes.empty()) {
        return;
    }
    if (_needsRewrite) {
        _rewrite(stateAfter);
        return;
    }
    QByteArray payload;
    for (const auto& change : changes) {
        appendChange(payload, change.key, change.value);
    }
    const QByteArray record = recordOf(payload);
    if (_fileSize + record.size() >
        std::max(minimumRewriteSize, rewriteGrowthFactor * _rewrittenSize)) {
        _rewrite(stateAfter);
        return;
    }
    _append(record);
}

void PreferencesJournal::_append(const QByteArray& record) {
    if (!_appendFile.isOpen()) {
        _appendFile.setFileName(_filePath);
        if (!_appendFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
            _needsRewrite = true;
            _fail(QStringLiteral("open"), _appendFile.errorString());
        }
    }
    const bool written = _appendFile.write(record) == record.size() && _appendFile.flush() &&
                         syncToDisk(_appendFile);
    if (!written) {
        const QString reason = _appendFile.errorString();
        // Whatever part of the record reached the file fails its checksum; the next write
        // replaces the whole file so that no later record sits behind it.
        _appendFile.resize(_fileSize);
        _appendFile.close();
        _needsRewrite = true;
        _fail(QStringLiteral("write"), reason);
    }
    _fileSize += record.size();
}

void PreferencesJournal::_rewrite(const PreferenceMap& state) {
    _appendFile.close();
    const QByteArray record = snapshotRecord(state);
    QSaveFile file(_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        _fail(QStringLiteral("create"), file.errorString());
    }
    file.write(magic, magicSize);
    file.write(record);
    // The save file syncs its contents before it renames them over the old file.
    if (!file.commit()) {
        _fail(QStringLiteral("replace"), file.errorString());
    }
    syncFolder(QFileInfo(_filePath).absolutePath());
    _fileSize = magicSize + record.size();
    _rewrittenSize = _fileSize;
    _needsRewrite = false;
}

void PreferencesJournal::_fail(const QString& what, const QString& reason) const {
    throw std::runtime_error(QStringLiteral("Could not %1 the preferences file %2: %3")
                                 .arg(what, QDir::toNativeSeparators(_filePath), reason)
                                 .toStdString());
}

} // namespace veyra
