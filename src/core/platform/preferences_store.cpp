/*
 * Keeps all preferences in an in-memory map that answers the reads, and passes each effective
 * change to the journal. Setters and remove() meet in _change, which drops writes that change
 * nothing, then either writes at once or, while a Batch is open, collects the change until
 * commit(). The map as it was before the batch serves both as the state the file still holds and
 * as the state to return to. Protected values take the same path as ordinary texts, sealed
 * beforehand.
 */
#include "platform/preferences_store.h"

#include "platform/protected_value.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace veyra {

namespace {

// Only the last suffix is replaced: "a/prefs.v1.dat" gives "a/prefs.v1.key". Store files in one
// directory that differ only in that suffix would share a key file.
QString keyFileBeside(const QString& filePath) {
    const QFileInfo file(filePath);
    return file.dir().filePath(file.completeBaseName() + QStringLiteral(".key"));
}

bool holdsSame(const PreferenceMap& values, const PreferenceChange& change) {
    const auto found = values.find(change.key);
    if (found == values.end()) {
        // Removing a key that is not there changes nothing, so it counts as the same.
        return !change.value;
    }
    if (!change.value) {
        return false;
    }
    // Long texts written again unchanged are usually the very same shared text.
    const auto* storedText = std::get_if<QString>(&found->second);
    const auto* newText = std::get_if<QString>(&*change.value);
    // Equal size and equal data pointer mean both strings share one buffer, which spares comparing
    // a long text character by character.
    if (storedText != nullptr && newText != nullptr && storedText->size() == newText->size() &&
        storedText->constData() == newText->constData()) {
        return true;
    }
    // Variants of different types are unequal, so replacing the text "true" with the boolean true
    // is a real change.
    return found->second == *change.value;
}

void applyChange(PreferenceMap& values, const PreferenceChange& change) {
    if (change.value) {
        values.insert_or_assign(change.key, *change.value);
    } else {
        values.erase(change.key);
    }
}

} // namespace

PreferencesStore::Batch::Batch(PreferencesStore& store) : _store(store) {
    // Checked before anything is touched: a constructor that throws runs no destructor, so the
    // batch already open keeps its snapshot and changes.
    if (_store._inBatch) {
        throw std::logic_error("Preferences batches do not nest");
    }
    _store._inBatch = true;
    _store._valuesBeforeBatch = _store._values;
}

// Without a successful commit the snapshot goes back into the map, which also undoes writes that
// readers have already seen. The flag is cleared here and not in commit(), so another batch can
// start only once this one is destroyed.
PreferencesStore::Batch::~Batch() {
    if (!_finished) {
        _store._values = std::move(_store._valuesBeforeBatch);
    }
    _store._valuesBeforeBatch.clear();
    _store._batchChanges.clear();
    _store._inBatch = false;
}

// A second call after success does nothing. The journal gets the snapshot as the state before,
// because _values already contains the batch's writes.
void PreferencesStore::Batch::commit() {
    if (_finished) {
        return;
    }
    std::vector<PreferenceChange> changes = std::move(_store._batchChanges);
    _store._batchChanges.clear();
    try {
        _store._journal.write(changes, _store._valuesBeforeBatch, _store._values);
    } catch (...) {
        // Copied, not moved: _finished stays false, so the destructor restores from the same
        // snapshot again.
        _store._values = _store._valuesBeforeBatch;
        throw;
    }
    _finished = true;
}

// The map is loaded through _journal, so _journal must stay declared before _values in the class.
PreferencesStore::PreferencesStore(const QString& filePath)
    : _journal(filePath), _keyFilePath(keyFileBeside(filePath)), _values(_journal.load()) {}

bool PreferencesStore::contains(const QString& key) const {
    return _values.contains(key);
}

QStringList PreferencesStore::keysWithPrefix(const QString& prefix) const {
    QStringList keys;
    // The map is ordered, so the keys with the prefix stand together from its lower bound.
    for (auto it = _values.lower_bound(prefix); it != _values.end() && it->first.startsWith(prefix);
         ++it) {
        keys.append(it->first);
    }
    return keys;
}

// A key that holds another type reads as nothing, just like a missing key; no conversion is tried.
template <class T> std::optional<T> PreferencesStore::_get(const QString& key) const {
    const auto found = _values.find(key);
    if (found == _values.end()) {
        return std::nullopt;
    }
    if (const T* value = std::get_if<T>(&found->second)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<QString> PreferencesStore::getString(const QString& key) const {
    return _get<QString>(key);
}

std::optional<bool> PreferencesStore::getBool(const QString& key) const {
    return _get<bool>(key);
}

std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const {
    return _get<QStringList>(key);
}

std::optional<QString> PreferencesStore::getProtectedString(const QString& key) const {
    const auto stored = getString(key);
    if (!stored) {
        return std::nullopt;
    }
    return unprotectValue(*stored, _keyFilePath);
}

void PreferencesStore::setString(const QString& key, const QString& value) {
    _change({key, PreferenceValue(value)});
}

void PreferencesStore::setBool(const QString& key, bool value) {
    _change({key, PreferenceValue(value)});
}

void PreferencesStore::setStringList(const QString& key, const QStringList& value) {
    _change({key, PreferenceValue(value)});
}

void PreferencesStore::setProtectedString(const QString& key, const QString& value) {
    // Sealing uses a fresh nonce every time, so an unchanged password is still written anew;
    // keeping the old form when it opens to the same text avoids that needless write.
    if (getProtectedString(key) == value) {
        return;
    }
    setString(key, protectValue(value, _keyFilePath));
}

void PreferencesStore::remove(const QString& key) {
    _change({key, std::nullopt});
}

// The comparison is with the current map, which inside a batch includes the batch's earlier
// writes.
void PreferencesStore::_change(PreferenceChange change) {
    if (holdsSame(_values, change)) {
        return;
    }
    if (_inBatch) {
        applyChange(_values, change);
        // Keeps one change per key, the latest: setting a key and then removing it in one batch
        // leaves a single removal. The scan is linear in the number of keys changed so far.
        for (auto& earlier : _batchChanges) {
            if (earlier.key == change.key) {
                earlier = std::move(change);
                return;
            }
        }
        _batchChanges.push_back(std::move(change));
        return;
    }
    // The change is made on a copy and adopted only after the journal has written it, so when
    // write() throws, memory still matches the file.
    PreferenceMap after = _values;
    applyChange(after, change);
    _journal.write({change}, _values, after);
    _values = std::move(after);
}

} // namespace veyra
