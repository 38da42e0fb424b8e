#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace veyra {

// A user's stored scope selection: configured is always true and scopeIds never empty.
struct UserExamScopeRecord {
    bool configured = true;
    QStringList scopeIds;
};

// The per-user scope file `user_settings/<sanitised name>.ini` in the documents folder of the
// current context. It keeps each user's selection across logouts and across users sharing the
// machine. Stateless.
class UserExamScopeStorage {
public:
    // The user's stored selection, or nothing: no file, a file of someone else, a selection not
    // configured or empty, and every read failure all give nothing.
    static std::optional<UserExamScopeRecord> load(const QString& userName);

    // Replaces the user's file with the ids (sorted by code unit) and the time of writing.
    // Does nothing for a blank name; throws std::runtime_error when the folder or the file
    // cannot be written. The file is replaced atomically, never left half written.
    static void save(const QStringList& scopeIds, const QString& userName);

    // The file of a user, creating its folder when missing. Throws std::invalid_argument
    // ("username is empty") for a blank name and std::runtime_error when there is no documents
    // folder or the folder cannot be created.
    static QString _iniFile(const QString& userName);

    // The `updated_at` form of a moment in local time: 2025-03-07T14:05:09.123456, the last
    // three digits (microseconds) left out when they are zero.
    static QString updatedAtText(std::chrono::system_clock::time_point moment);

    // The two halves of the file format, apart from the file itself: the record that a file's
    // bytes hold for the user (load's reading, every failure giving nothing), and the bytes save
    // writes (the name as given, the ids sorted and without repeats).
    static std::optional<UserExamScopeRecord> readRecord(const QByteArray& fileBytes,
                                                         const QString& userName);
    static QByteArray fileContent(const QStringList& scopeIds, const QString& userName,
                                  std::chrono::system_clock::time_point moment);
};

} // namespace veyra
