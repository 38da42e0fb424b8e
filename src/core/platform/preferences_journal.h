#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace veyra {

using PreferenceValue = std::variant<QString, bool, QStringList>;
using PreferenceMap = std::map<QString, PreferenceValue>;

// One write to the store: a new value for a key, or its removal when `value` is empty.
struct PreferenceChange {
    QString key;
    std::optional<PreferenceValue> value;
};

// The file behind the preferences store: a journal of changes, each group of changes one record
// with its length and checksum, appended and synced to disk. A crash can only cut off the record
// being written, which the next load ignores, so every group is all there or not at all. A long
// text or list that changed only in part is recorded as the part that changed, so rewriting a
// large value with a small difference costs a small write. When the journal holds many records
// or has grown to several times the size of its state, the whole state is written as a fresh
// journal that atomically replaces the old one.
class PreferencesJournal {
public:
    explicit PreferencesJournal(QString filePath);

    const QString& filePath() const { return _filePath; }

    // The state the file holds. A missing or unreadable file holds nothing; an unreadable part
    // (a cut-off last record) is dropped and the file is rewritten at the next write.
    PreferenceMap load();

    // Makes `changes` durable as one unit. `stateBefore` is the state the file holds now (the
    // last load or write), `stateAfter` the state once the changes are applied; it is what gets
    // written when the journal is rewritten instead of appended to.
    // Throws std::runtime_error when the file cannot be written; the file then still holds the
    // state before the call.
    void write(const std::vector<PreferenceChange>& changes, const PreferenceMap& stateBefore,
               const PreferenceMap& stateAfter);

    // The size of the fresh file a rewrite of `state` writes, worked out without writing it.
    static qsizetype rewrittenFileSize(const PreferenceMap& state);

    // A test seam: after this many appended records (512 unless a test sets it; 0 restores that)
    // the next write rewrites the journal, in every journal of the process.
    static void setMaximumRecordsBetweenRewrites(int records);

private:
    void _append(const QByteArray& record);
    void _rewrite(const PreferenceMap& state);
    [[noreturn]] void _fail(const QString& what, const QString& reason) const;

    QString _filePath;
    QFile _appendFile;
    qint64 _fileSize = 0;
    qint64 _rewrittenSize = 0;
    int _recordsSinceRewrite = 0;
    bool _needsRewrite = true;
};

} // namespace veyra
