#pragma once

#include "platform/preferences_journal.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace veyra {

// The per-user key-value store of texts, booleans and text lists. Reads are served from memory;
// every write is durable when it returns (a crash never leaves half of it behind) and throws
// std::runtime_error when it cannot be made, leaving the store as it was. A value reads back
// exactly as written, with its type: a text that reads "true" stays a text, an empty list stays
// an empty list. Writing the value a key already holds writes nothing.
class PreferencesStore {
public:
    // Several writes that become durable together, as one write, when commit() is called. Reads
    // during the batch see its writes. A batch left without commit() (an exception on the way)
    // takes its writes back. Batches do not nest.
    class Batch {
    public:
        explicit Batch(PreferencesStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        // Throws std::runtime_error when the write fails; the batch's writes are then taken back.
        void commit();

    private:
        PreferencesStore& _store;
        bool _finished = false;
    };

    explicit PreferencesStore(const QString& filePath);

    QString filePath() const { return _journal.filePath(); }
    // The file holding the key of the protected values (unused where the system protects them).
    QString keyFilePath() const { return _keyFilePath; }

    bool contains(const QString& key) const;
    // The keys that start with `prefix`, in ascending order.
    QStringList keysWithPrefix(const QString& prefix) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    // The clear text of a protected value; nothing when it is missing or cannot be opened.
    std::optional<QString> getProtectedString(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void setStringList(const QString& key, const QStringList& value);
    // Stores `value` sealed (see platform/protected_value.h); it is never written in clear.
    void setProtectedString(const QString& key, const QString& value);
    void remove(const QString& key);

private:
    template <class T> std::optional<T> _get(const QString& key) const;
    void _change(PreferenceChange change);

    PreferencesJournal _journal;
    QString _keyFilePath;
    PreferenceMap _values;
    bool _inBatch = false;
    PreferenceMap _valuesBeforeBatch;
    std::vector<PreferenceChange> _batchChanges;
};

} // namespace veyra
