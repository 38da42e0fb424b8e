/*
 * Keeps preferences in an append-only file that is replayed on load and now and then replaced by a
 * snapshot. load applies the records in order and sets the counters that write relies on, so it
 * comes before the first write. write either appends one record holding a batch of changes or,
 * when the file has grown too long, holds too many records or cannot be extended, has _rewrite
 * store the whole state as a single record. _fileSize, _rewrittenSize, _recordsSinceRewrite and
 * _needsRewrite carry that decision from call to call. Failed writes throw, while an unreadable
 * file is logged and loads as far as it could be read.
 */
#include "platform/preferences_journal.h"

#include "utils/write_probe.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <atomic>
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
// sizeof counts the terminating null, so the 9 bytes of the literal give 8 bytes in the file.
constexpr qsizetype magicSize = sizeof(magic) - 1;
constexpr qsizetype hashSize = 16;
constexpr qsizetype recordHeaderSize = 4 + hashSize;
// Below this size the journal is never rewritten just for being long.
constexpr qint64 minimumRewriteSize = 1 << 20;
// The limit is the larger of 1 MiB and four times the last snapshot, so the factor starts to
// matter once a snapshot exceeds 256 KiB.
constexpr qint64 rewriteGrowthFactor = 4;
// Bounds the work of a load, which applies every record in turn. Only tests change it.
constexpr int defaultMaximumRecordsBetweenRewrites = 512;
// Shared by all journals in the process, hence atomic: the static setter may run while a journal
// reads it.
std::atomic<int> maximumRecordsBetweenRewrites{defaultMaximumRecordsBetweenRewrites};
// A changed value is recorded in part only when it is at least this long.
constexpr qsizetype minimumSpliceSize = 64;

// These numbers are written to the file, so an existing one must keep its meaning or older
// journals would be misread.
enum class ChangeKind : char {
    removal = 0,
    text = 1,
    boolean = 2,
    list = 3,
    textSplice = 4,
    listSplice = 5
};

// The part of a sequence that changed: `removed` elements at `position` of the old sequence
// were replaced by the new sequence's elements from `position` to `insertedEnd`.
struct Splice {
    qsizetype position;
    qsizetype removed;
    qsizetype insertedEnd;
};

// Compares 64 units at a time, then single units. With a limit of 1000 and the first difference at
// 150, two blocks reach 128 and 22 single steps do the rest. The limit must not exceed either
// size.
qsizetype commonPrefix(const QString& a, const QString& b, qsizetype limit) {
    constexpr qsizetype chunk = 64;
    qsizetype length = 0;
    while (length + chunk <= limit && std::memcmp(a.constData() + length, b.constData() + length,
                                                  chunk * sizeof(QChar)) == 0) {
        length += chunk;
    }
    while (length < limit && a[length] == b[length]) {
        ++length;
    }
    return length;
}

qsizetype commonPrefix(const QStringList& a, const QStringList& b, qsizetype limit) {
    qsizetype length = 0;
    while (length < limit && a[length] == b[length]) {
        ++length;
    }
    return length;
}

qsizetype commonSuffix(const QString& a, const QString& b, qsizetype limit) {
    constexpr qsizetype chunk = 64;
    const QChar* aEnd = a.constData() + a.size();
    const QChar* bEnd = b.constData() + b.size();
    qsizetype length = 0;
    while (length + chunk <= limit &&
           std::memcmp(aEnd - length - chunk, bEnd - length - chunk, chunk * sizeof(QChar)) == 0) {
        length += chunk;
    }
    while (length < limit && aEnd[-1 - length] == bEnd[-1 - length]) {
        ++length;
    }
    return length;
}

qsizetype commonSuffix(const QStringList& a, const QStringList& b, qsizetype limit) {
    qsizetype length = 0;
    while (length < limit && a[a.size() - 1 - length] == b[b.size() - 1 - length]) {
        ++length;
    }
    return length;
}

// Finds the shortest single replacement that turns before into after, apart from the surrogate
// adjustment. For "aaa" to "aa" the limit is 2, the prefix 2 and the suffix 0, giving position 2,
// one unit removed and an insertedEnd of 2, so nothing is inserted.
template <class Sequence> Splice spliceBetween(const Sequence& before, const Sequence& after) {
    const qsizetype limit = std::min(before.size(), after.size());
    qsizetype prefix = commonPrefix(before, after, limit);
    // Without taking the prefix off the limit, the two parts could overlap: "aaa" to "aa" would
    // get a suffix of 2 and a removed count of -1.
    qsizetype suffix = commonSuffix(before, after, limit - prefix);
    if constexpr (std::is_same_v<Sequence, QString>) {
        // Never cut a surrogate pair: the changed part is written as UTF-8.
        if (prefix > 0 && before[prefix - 1].isHighSurrogate()) {
            --prefix;
        }
        if (suffix > 0 && before[before.size() - suffix].isLowSurrogate()) {
            --suffix;
        }
    }
    return {prefix, before.size() - prefix - suffix, after.size() - suffix};
}

// Shifting byte by byte fixes the order whatever the machine's own is: 300 is written as 44, 1, 0,
// 0.
void appendLength(QByteArray& out, quint32 value) {
    const char bytes[4] = {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff),
                           static_cast<char>((value >> 16) & 0xff),
                           static_cast<char>((value >> 24) & 0xff)};
    out.append(bytes, 4);
}

void appendText(QByteArray& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The length counts UTF-8 bytes, not QString units: "é" has one unit but is written as a
    // length of 2 and two bytes.
    appendLength(out, static_cast<quint32>(utf8.size()));
    out.append(utf8);
}

// Writes the kind, then the key, then the value, the order in which applyOneChange reads them. An
// empty value means the key was removed, so nothing follows the key.
void appendWholeChange(QByteArray& out, const QString& key,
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

// A splice is worth recording when the value is long and most of it stays.
bool worthSplicing(qsizetype size, const Splice& splice) {
    // Only the inserted part is weighed, since removed elements cost just a number. A new value of
    // 200 may have up to 99 inserted units; with 100 it is written whole.
    return size >= minimumSpliceSize && (splice.insertedEnd - splice.position) * 2 < size;
}

void appendSpliceHeader(QByteArray& out, ChangeKind kind, const QString& key,
                        const Splice& splice) {
    out.append(static_cast<char>(kind));
    appendText(out, key);
    appendLength(out, static_cast<quint32>(splice.position));
    appendLength(out, static_cast<quint32>(splice.removed));
}

// Records the change as the part that changed when the key held a long value of the same kind
// before, else whole.
void appendChange(QByteArray& out, const PreferenceChange& change, const PreferenceMap& before) {
    // A removal takes end() here and so goes straight to the whole form, which also keeps the
    // later dereferences of change.value valid.
    const auto old = change.value ? before.find(change.key) : before.end();
    if (old != before.end()) {
        const auto* oldText = std::get_if<QString>(&old->second);
        const auto* newText = std::get_if<QString>(&*change.value);
        // Both pointers are set only if the old and new values are texts. A key that changes from
        // text to list passes both tests and is written whole.
        if (oldText != nullptr && newText != nullptr) {
            const Splice splice = spliceBetween(*oldText, *newText);
            if (worthSplicing(newText->size(), splice)) {
                appendSpliceHeader(out, ChangeKind::textSplice, change.key, splice);
                appendText(out,
                           newText->sliced(splice.position, splice.insertedEnd - splice.position));
                return;
            }
        }
        const auto* oldList = std::get_if<QStringList>(&old->second);
        const auto* newList = std::get_if<QStringList>(&*change.value);
        if (oldList != nullptr && newList != nullptr) {
            const Splice splice = spliceBetween(*oldList, *newList);
            if (worthSplicing(newList->size(), splice)) {
                appendSpliceHeader(out, ChangeKind::listSplice, change.key, splice);
                appendLength(out, static_cast<quint32>(splice.insertedEnd - splice.position));
                for (qsizetype index = splice.position; index < splice.insertedEnd; ++index) {
                    appendText(out, (*newList)[index]);
                }
                return;
            }
        }
    }
    appendWholeChange(out, change.key, change.value);
}

QByteArray hashOf(const char* data, qsizetype size) {
    QByteArray hash(hashSize, Qt::Uninitialized);
    // No key is passed, so this is a plain checksum that reveals torn or damaged records. The
    // library must have been initialised, which the constructor sees to.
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

// Uses whole changes throughout, because a snapshot is replayed onto an empty state where a splice
// would find no old value to work on. An empty state gives an empty payload and a record of 20
// bytes.
QByteArray snapshotRecord(const PreferenceMap& state) {
    QByteArray payload;
    for (const auto& [key, value] : state) {
        appendWholeChange(payload, key, value);
    }
    return recordOf(payload);
}

// The size of `text` in UTF-8 as QString::toUtf8 writes it (a lone surrogate as one byte).
qsizetype utf8Size(QStringView text) {
    qsizetype size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            size += 1;
        } else if (unit < 0x800) {
            size += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            size += 4;
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            size += 1;
        } else {
            size += 3;
        }
    }
    return size;
}

// The size of snapshotRecord(state), without writing it: a load only needs the size, and the
// state may hold megabytes of text.
qsizetype snapshotRecordSize(const PreferenceMap& state) {
    qsizetype size = recordHeaderSize;
    for (const auto& [key, value] : state) {
        // One byte for the kind, four for the key's length, then the key. A key "theme" holding
        // true takes 1 + 4 + 5 + 1 = 11 bytes, which makes the record 31 and the whole file 39.
        size += 1 + 4 + utf8Size(key);
        if (const auto* text = std::get_if<QString>(&value)) {
            size += 4 + utf8Size(*text);
        } else if (std::holds_alternative<bool>(value)) {
            size += 1;
        } else {
            size += 4;
            for (const QString& item : std::get<QStringList>(value)) {
                size += 4 + utf8Size(item);
            }
        }
    }
    return size;
}

// Reads what the append functions wrote; every read checks the bounds first.
class PayloadReader {
public:
    // Keeps only the pointer, so the bytes must outlive the reader.
    PayloadReader(const char* data, qsizetype size) : _data(data), _size(size) {}

    bool atEnd() const { return _position == _size; }

    std::optional<quint32> length() {
        if (_size - _position < 4) {
            return std::nullopt;
        }
        // Read as unsigned bytes, since a plain char above 127 could be sign-extended and spoil
        // the higher bits.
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

    // On failure the length may already have been consumed, so the reader is of no further use;
    // callers give up the whole record.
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

std::optional<QStringList> readList(PayloadReader& reader, std::optional<quint32> count) {
    if (!count) {
        return std::nullopt;
    }
    // The count comes from the file, so the list grows with the items actually read and reserves
    // nothing. Every item needs at least 4 bytes, so a count that is too large ends at the first
    // one that is not there.
    QStringList list;
    for (quint32 index = 0; index < *count; ++index) {
        auto item = reader.text();
        if (!item) {
            return std::nullopt;
        }
        list.append(std::move(*item));
    }
    return list;
}

// Position and removed count QString units, not bytes. Position 2, removed 1 and "XY" turn
// "abcdef" into "abXYdef".
bool applyTextSplice(PreferenceMap& state, const QString& key, PayloadReader& reader) {
    const auto position = reader.length();
    const auto removed = reader.length();
    const auto inserted = reader.text();
    const auto found = state.find(key);
    auto* text = found == state.end() ? nullptr : std::get_if<QString>(&found->second);
    // The position is checked first, so that the subtraction in the last test cannot go below
    // zero. A missing key or a value of another kind rejects the splice.
    if (!position || !removed || !inserted || text == nullptr || *position > text->size() ||
        *removed > text->size() - *position) {
        return false;
    }
    text->replace(*position, *removed, *inserted);
    return true;
}

bool applyListSplice(PreferenceMap& state, const QString& key, PayloadReader& reader) {
    const auto position = reader.length();
    const auto removed = reader.length();
    const auto inserted = readList(reader, reader.length());
    const auto found = state.find(key);
    auto* list = found == state.end() ? nullptr : std::get_if<QStringList>(&found->second);
    // The same bounds as for texts, counted in list items; first and sliced require them to hold.
    if (!position || !removed || !inserted || list == nullptr || *position > list->size() ||
        *removed > list->size() - *position) {
        return false;
    }
    *list = list->first(*position) + *inserted + list->sliced(*position + *removed);
    return true;
}

bool applyOneChange(PreferenceMap& state, PayloadReader& reader) {
    const auto kind = reader.byte();
    auto key = reader.text();
    if (!kind || !key) {
        return false;
    }
    // A byte that names no kind matches no case and reaches the final return false, which rejects
    // the record. Removing a key that is absent is not an error.
    switch (static_cast<ChangeKind>(*kind)) {
    case ChangeKind::removal:
        state.erase(*key);
        return true;
    case ChangeKind::text: {
        auto text = reader.text();
        if (!text) {
            return false;
        }
        state.insert_or_assign(std::move(*key), PreferenceValue(std::move(*text)));
        return true;
    }
    case ChangeKind::boolean: {
        const auto flag = reader.byte();
        if (!flag || (*flag != 0 && *flag != 1)) {
            return false;
        }
        state.insert_or_assign(std::move(*key), PreferenceValue(*flag == 1));
        return true;
    }
    case ChangeKind::list: {
        auto list = readList(reader, reader.length());
        if (!list) {
            return false;
        }
        state.insert_or_assign(std::move(*key), PreferenceValue(std::move(*list)));
        return true;
    }
    case ChangeKind::textSplice:
        return applyTextSplice(state, *key, reader);
    case ChangeKind::listSplice:
        return applyListSplice(state, *key, reader);
    }
    return false;
}

// Applies the changes of one record; a malformed record changes nothing.
bool applyRecord(PreferenceMap& state, const char* payload, qsizetype size) {
    // The copy shares every value with `state`; only the values the record changes are copied.
    PreferenceMap changed = state;
    PayloadReader reader(payload, size);
    // An empty payload skips the loop and succeeds, as the snapshot of an empty state requires.
    while (!reader.atEnd()) {
        if (!applyOneChange(changed, reader)) {
            return false;
        }
    }
    state = std::move(changed);
    return true;
}

bool syncToDisk(QFile& file) {
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    // fdatasync also writes the metadata needed to read the data back, such as the new file size.
    // The caller must flush Qt's own buffer first.
    return ::fdatasync(file.handle()) == 0;
#endif
}

// Makes a rename inside the folder durable (a no-op where the system does not need it).
void syncFolder(const QString& folderPath) {
#ifndef Q_OS_WIN
    // Done on a best-effort basis: a folder that cannot be opened or synced is not reported.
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
    // A positive result means the library was already initialised, so only a negative one is an
    // error and several journals can be created.
    if (sodium_init() < 0) {
        throw std::runtime_error("The cryptography library could not be initialised");
    }
}

qsizetype PreferencesJournal::rewrittenFileSize(const PreferenceMap& state) {
    return magicSize + snapshotRecordSize(state);
}

PreferenceMap PreferencesJournal::load() {
    _appendFile.close();
    // Set before anything is read, so that every early return makes the next write replace the
    // file. Appending behind bytes that could not be read would put the new records where no load
    // reaches them.
    _needsRewrite = true;
    _fileSize = 0;
    // The first record is the state of the last rewrite.
    _recordsSinceRewrite = -1;
    PreferenceMap state;
    QFile file(_filePath);
    // A missing file is not an error: the state is empty and the first write creates the file
    // through _rewrite.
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
    // Stops at the first record that is cut short, damaged or malformed. Later records are not
    // tried, because their splices build on the state the earlier ones leave.
    while (bytes.size() - position >= recordHeaderSize) {
        PayloadReader header(bytes.constData() + position, 4);
        // The loop condition guarantees these four bytes, so length() has a value.
        const qsizetype payloadSize = static_cast<qsizetype>(*header.length());
        const qsizetype payloadStart = position + recordHeaderSize;
        if (bytes.size() - payloadStart < payloadSize) {
            break;
        }
        const char* payload = bytes.constData() + payloadStart;
        if (hashOf(payload, payloadSize) != bytes.mid(position + 4, hashSize)) {
            break;
        }
        if (!applyRecord(state, payload, payloadSize)) {
            break;
        }
        ++_recordsSinceRewrite;
        position = payloadStart + payloadSize;
    }
    // Bytes are left over when the loop broke off or the tail is shorter than a header. The
    // records before them stay applied, and _needsRewrite is still true.
    if (position != bytes.size()) {
        qWarning().noquote() << "Preferences file ends with an incomplete write, which is dropped:"
                             << _filePath;
        return state;
    }
    _fileSize = bytes.size();
    _rewrittenSize = rewrittenFileSize(state);
    // For a rewritten size of 500000 the limit is 2000000 bytes, above the minimum of 1048576.
    // Reaching either limit makes the next write a rewrite; the load itself writes nothing.
    _needsRewrite =
        _fileSize > std::max(minimumRewriteSize, rewriteGrowthFactor * _rewrittenSize) ||
        _recordsSinceRewrite >= maximumRecordsBetweenRewrites;
    return state;
}

// stateAfter must be stateBefore with the changes applied, since one path stores the changes and
// the other stores stateAfter, and a load has to give the same result for both.
void PreferencesJournal::write(const std::vector<PreferenceChange>& changes,
                               const PreferenceMap& stateBefore, const PreferenceMap& stateAfter) {
    if (changes.empty()) {
        return;
    }
    if (_needsRewrite || _recordsSinceRewrite >= maximumRecordsBetweenRewrites) {
        _rewrite(stateAfter);
        return;
    }
    QByteArray payload;
    for (const auto& change : changes) {
        // Splices are computed against stateBefore but replayed one after another, so a key should
        // occur at most once in a batch; a second splice would be applied to a value it was not
        // measured on.
        appendChange(payload, change, stateBefore);
    }
    const QByteArray record = recordOf(payload);
    // Checked with the new record included, so an append does not push the file past the limit.
    if (_fileSize + record.size() >
        std::max(minimumRewriteSize, rewriteGrowthFactor * _rewrittenSize)) {
        _rewrite(stateAfter);
        return;
    }
    _append(record);
}

// The file stays open between appends. _fileSize has to match its length on disk, because a failed
// write cuts the file back to it.
void PreferencesJournal::_append(const QByteArray& record) {
    if (!_appendFile.isOpen()) {
        _appendFile.setFileName(_filePath);
        if (!_appendFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
            // Must precede _fail, which throws; the next write then tries a full rewrite.
            _needsRewrite = true;
            _fail(QStringLiteral("open"), _appendFile.errorString());
        }
    }
    // The order matters: write fills Qt's buffer, flush hands it to the system and the sync waits
    // for the disk. The first step that fails skips the rest.
    const bool written = _appendFile.write(record) == record.size() && _appendFile.flush() &&
                         syncToDisk(_appendFile);
    if (!written) {
        // Taken before resize and close, which can overwrite the error text.
        const QString reason = _appendFile.errorString();
        // Whatever part of the record reached the file fails its checksum; the next write
        // replaces the whole file so that no later record sits behind it.
        _appendFile.resize(_fileSize);
        _appendFile.close();
        _needsRewrite = true;
        _fail(QStringLiteral("write"), reason);
    }
    // Counted only once the record is on disk, so a throw above leaves both figures describing the
    // records before it.
    _fileSize += record.size();
    ++_recordsSinceRewrite;
}

void PreferencesJournal::setMaximumRecordsBetweenRewrites(int records) {
    // Zero or a negative number restores the default of 512.
    maximumRecordsBetweenRewrites.store(records > 0 ? records
                                                    : defaultMaximumRecordsBetweenRewrites);
}

void PreferencesJournal::_rewrite(const PreferenceMap& state) {
    const WriteProbe probe(ProbedWrite::journalRewrite);
    // An open handle would go on pointing at the replaced file, so later appends would miss the
    // new one, and on Windows it can block the replacement.
    _appendFile.close();
    const QByteArray record = snapshotRecord(state);
    QSaveFile file(_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        _fail(QStringLiteral("create"), file.errorString());
    }
    // The results of these writes need no test of their own: QSaveFile remembers a failed write,
    // and commit then fails and leaves the old file in place.
    file.write(magic, magicSize);
    file.write(record);
    // The save file syncs its contents before it renames them over the old file.
    if (!file.commit()) {
        _fail(QStringLiteral("replace"), file.errorString());
    }
    syncFolder(QFileInfo(_filePath).absolutePath());
    // The figures change only after the commit, so a failure above leaves them describing the old
    // file. For an empty state the size is 8 + 20 = 28.
    _fileSize = magicSize + record.size();
    _rewrittenSize = _fileSize;
    _recordsSinceRewrite = 0;
    _needsRewrite = false;
}

// Never returns normally, and callers rely on that: the code after a call assumes success. Passing
// the three texts to one arg call keeps a path that contains "%1" from being filled in.
void PreferencesJournal::_fail(const QString& what, const QString& reason) const {
    throw std::runtime_error(QStringLiteral("Could not %1 the preferences file %2: %3")
                                 .arg(what, QDir::toNativeSeparators(_filePath), reason)
                                 .toStdString());
}

} // namespace veyra
