#pragma once

#include "services/backup_content.h"

#include <QByteArray>
#include <QString>
#include <variant>

namespace veyra {

// Why a file is not imported.
enum class BackupRefusal {
    notABackup, // not a Veyra backup at all
    damaged,    // a Veyra backup whose bytes are cut off, changed or malformed
    tooNew,     // written by a later Veyra, in a version this one cannot read
};

// The message the candidate sees for a refusal.
QString backupRefusalMessage(BackupRefusal refusal);

// One backup file: where it came from, when it was made, and its content.
//
// The file is compact UTF-8 JSON, members in this order:
//   {"format":"veyra-backup","version":1,"account":…,"created_at":ms,"content":{…},
//    "checksum":"<SHA-256 in lower-case hex>"}
// The checksum is taken over the compact JSON of the same object without "checksum", so any
// change of the account, the time or the content shows. The reader is strict about the form of
// what it keeps (an entry of another type refuses the whole file as damaged, since the checksum
// matched and so the writer meant it) and skips members it does not know, which a later writer
// of the same version may add.
struct BackupFile {
    static inline const QString formatName = QStringLiteral("veyra-backup");
    static constexpr int formatVersion = 1;

    QString account;
    // Milliseconds since 1970 (UTC).
    qint64 createdAtMs = 0;
    BackupContent content;

    QByteArray toBytes() const;
    // The file `bytes` hold, or why they are refused; never throws, however damaged the bytes.
    static std::variant<BackupFile, BackupRefusal> fromBytes(const QByteArray& bytes);

    bool operator==(const BackupFile&) const = default;
};

} // namespace veyra
