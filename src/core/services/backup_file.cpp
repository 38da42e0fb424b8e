/*
 * Turns a backup into compact JSON bytes with a checksum, and reads such bytes back. Writing
 * builds the content object, wraps it in the header members, hashes that text and adds the digest.
 * Reading goes from the outside in: JSON form, format name, version, header members, checksum, and
 * last the content, so that each failure gets its own refusal. Both directions share signedPart,
 * checksumOf and dumped; a change to what these produce gives another digest, and files written
 * earlier are then refused as damaged.
 */
#include "services/backup_file.h"

#include "data/json_value.h"
#include "models/practice_records.h"
#include "models/question_models.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace veyra {

namespace {

// The last moment a backup may carry: 2100-01-01, as the other stored times.
constexpr qint64 latestTimeMs = 4102444800000;

const QString sessionKeyPrefix = QStringLiteral("practice_session_");
const QString choiceKeyPrefix = QStringLiteral("timed_exam_choice_");

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The value must be known to hold a string: get_ref throws on another type, so callers test
// is_string first.
QString fromUtf8(const Json& value) {
    return jsonStringToQString(value.get_ref<const std::string&>());
}

// Indent -1 puts everything on one line without spaces, and characters beyond ASCII stay as UTF-8.
// The replace handler writes U+FFFD for bytes that are not valid UTF-8, where the default one
// would throw. The digest and the file text both come from here and so agree.
std::string dumped(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Builds each key that a stored mode and a subject can form and compares whole keys, so the right
// prefix with an unknown mode or subject is not enough.
bool isStoredSessionKey(const QString& key) {
    for (PracticeMode mode : storedPracticeModes) {
        for (TrainingSubject subject : {TrainingSubject::legal, TrainingSubject::professional}) {
            if (key ==
                sessionKeyPrefix + practiceModeName(mode) + u'_' + trainingSubjectName(subject)) {
                return true;
            }
        }
    }
    return false;
}

// The id part takes 1 to 64 letters, digits, underscores or hyphens, so a name with a folder
// separator does not match: "a-1.paper.json" passes, "../a.paper.json" does not. This matters
// because an import uses these names as file names.
bool isTimedExamFileName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9_-]{1,64}\\.(paper|summary|review)\\.json$"));
    return pattern.match(name).hasMatch();
}

// Starts from an explicit array so that an empty list is written as [] and not as null, which
// idList would refuse.
Json stringArray(const QStringList& values) {
    Json array = Json::array();
    for (const QString& value : values) {
        array.push_back(utf8(value));
    }
    return array;
}

// As with the lists, an empty map has to come out as {}, since the reader takes nothing but an
// object here.
Json textObject(const QMap<QString, QString>& values) {
    Json object = Json::object();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        object[utf8(it.key())] = utf8(it.value());
    }
    return object;
}

// The two optional texts are left out when unset, while the other members are written even when
// empty. The reader mirrors this: it accepts absence for those two alone.
Json contentJson(const BackupContent& content) {
    Json json = Json::object();
    if (content.trainingSubject) {
        json["training_subject"] = utf8(*content.trainingSubject);
    }
    json["scope_ids"] = stringArray(content.scopeIds);
    json["practice_sessions"] = textObject(content.sessions);
    json["wrong_question_ids"] = stringArray(content.wrongIds);
    json["wrong_book_records"] = textObject(content.wrongBookRecords);
    json["flagged_question_ids"] = stringArray(content.flaggedIds);
    json["question_notes"] = textObject(content.notes);
    json["review_schedule"] = textObject(content.reviewSchedule);
    if (content.currentAttempt) {
        json["timed_exam_current_attempt"] = utf8(*content.currentAttempt);
    }
    json["timed_exam_choices"] = textObject(content.timedExamChoices);
    Json files = Json::object();
    for (auto it = content.timedExamFiles.cbegin(); it != content.timedExamFiles.cend(); ++it) {
        // Base64, because the files are raw bytes and a JSON string must be valid UTF-8; written
        // directly, other bytes would be replaced in dumped.
        files[utf8(it.key())] = it.value().toBase64().toStdString();
    }
    json["timed_exam_files"] = std::move(files);
    return json;
}

// Everything of the file but its checksum, in the order it is written.
Json signedPart(const QString& account, qint64 createdAtMs, Json content) {
    // The reader builds this object again from the values it parsed, so names, value types and
    // order must stay the same for both directions or the digests differ.
    Json json = Json::object();
    json["format"] = utf8(BackupFile::formatName);
    json["version"] = BackupFile::formatVersion;
    json["account"] = utf8(account);
    json["created_at"] = createdAtMs;
    json["content"] = std::move(content);
    return json;
}

std::string checksumOf(const Json& signedJson) {
    const std::string text = dumped(signedJson);
    return QCryptographicHash::hash(
               QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
               QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The reading of one member of the content; false when it is there in another form.
class ContentReader {
public:
    explicit ContentReader(const Json& content) : _content(content) {}

    // Absence counts as success here and leaves `out` without a value, unlike in the other
    // readers, where a missing member fails.
    bool optionalText(const char* name, std::optional<QString>& out) const {
        const auto it = _content.find(name);
        if (it == _content.end()) {
            return true;
        }
        if (!it->is_string()) {
            return false;
        }
        out = fromUtf8(*it);
        return true;
    }

    // A list of non-empty ids.
    bool idList(const char* name, QStringList& out) const {
        // On failure `out` may already hold the ids read so far; contentFrom drops the whole
        // content then.
        const auto it = _content.find(name);
        if (it == _content.end() || !it->is_array()) {
            return false;
        }
        for (const Json& each : *it) {
            if (!each.is_string() || each.get_ref<const std::string&>().empty()) {
                return false;
            }
            out.append(fromUtf8(each));
        }
        return true;
    }

    // An object of texts whose member names `acceptName` takes; other names are skipped.
    template <class Accept>
    bool texts(const char* name, QMap<QString, QString>& out, Accept acceptName) const {
        const auto it = _content.find(name);
        if (it == _content.end() || !it->is_object()) {
            return false;
        }
        for (auto member = it->begin(); member != it->end(); ++member) {
            // The type is tested before the name, so even a member whose name would be skipped
            // refuses the content when its value is not a text.
            if (!member.value().is_string()) {
                return false;
            }
            const QString key = jsonStringToQString(member.key());
            if (acceptName(key)) {
                out.insert(key, fromUtf8(member.value()));
            }
        }
        return true;
    }

    bool files(const char* name, QMap<QString, QByteArray>& out) const {
        const auto it = _content.find(name);
        if (it == _content.end() || !it->is_object()) {
            return false;
        }
        for (auto member = it->begin(); member != it->end(); ++member) {
            if (!member.value().is_string()) {
                return false;
            }
            const std::string& text = member.value().get_ref<const std::string&>();
            const QByteArray encoded(text.data(), static_cast<qsizetype>(text.size()));
            // With the abort flag a character outside the alphabet is an error, where Qt would
            // otherwise skip it. The comparison below also catches text that decodes but is not
            // canonical: "QR==" decodes to "A", which encodes as "QQ==".
            auto decoded = QByteArray::fromBase64Encoding(
                encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
            // Only the writer's own encoding, so that what is read writes back the same.
            if (!decoded || decoded.decoded.toBase64() != encoded) {
                return false;
            }
            const QString key = jsonStringToQString(member.key());
            if (isTimedExamFileName(key)) {
                out.insert(key, *decoded);
            }
        }
        return true;
    }

private:
    // Not owned: the JSON value must outlive the reader, as it does in contentFrom.
    const Json& _content;
};

std::optional<BackupContent> contentFrom(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const ContentReader reader(json);
    const auto anyId = [](const QString& key) { return !key.isEmpty(); };
    BackupContent content;
    // The chain stops at the first member that fails, and the partly filled content is then
    // discarded: a backup is read whole or not at all.
    const bool read =
        reader.optionalText("training_subject", content.trainingSubject) &&
        reader.idList("scope_ids", content.scopeIds) &&
        reader.texts("practice_sessions", content.sessions, isStoredSessionKey) &&
        reader.idList("wrong_question_ids", content.wrongIds) &&
        reader.texts("wrong_book_records", content.wrongBookRecords, anyId) &&
        reader.idList("flagged_question_ids", content.flaggedIds) &&
        reader.texts("question_notes", content.notes, anyId) &&
        reader.texts("review_schedule", content.reviewSchedule, anyId) &&
        reader.optionalText("timed_exam_current_attempt", content.currentAttempt) &&
        reader.texts("timed_exam_choices", content.timedExamChoices,
                     [](const QString& key) {
                         // The bare prefix names no choice and is skipped. Keys keep their prefix
                         // in the content, and the import later cuts it off, which relies on this
                         // test.
                         return key.startsWith(choiceKeyPrefix) && key != choiceKeyPrefix;
                     }) &&
        reader.files("timed_exam_files", content.timedExamFiles);
    if (!read) {
        return std::nullopt;
    }
    return content;
}

// Bytes that begin as a Veyra backup does, so that a cut-off one is told from a foreign file.
bool startsAsABackup(const QByteArray& bytes) {
    // Compares with the 24 bytes up to the closing quote of the format name. A file cut off after
    // them counts as damaged, one cut off sooner as foreign.
    const QByteArray opening =
        QByteArrayLiteral("{\"format\":\"") + BackupFile::formatName.toUtf8() + '"';
    return bytes.startsWith(opening);
}

} // namespace

QString backupRefusalMessage(BackupRefusal refusal) {
    switch (refusal) {
    case BackupRefusal::notABackup:
        return QStringLiteral("这不是 Veyra 的备份文件");
    case BackupRefusal::damaged:
        return QStringLiteral("备份文件已损坏，无法导入");
    case BackupRefusal::tooNew:
        return QStringLiteral("备份文件版本过新，请先升级 Veyra");
    }
    // Reached for a value that is none of the enumerators.
    return QStringLiteral("备份文件已损坏，无法导入");
}

QByteArray BackupFile::toBytes() const {
    Json json = signedPart(account, createdAtMs, contentJson(content));
    // The right side of the assignment is evaluated first, so the digest is taken while the object
    // has no "checksum" member yet, which is the form fromBytes hashes.
    json["checksum"] = checksumOf(json);
    const std::string text = dumped(json);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::variant<BackupFile, BackupRefusal> BackupFile::fromBytes(const QByteArray& bytes) {
    const Json json = parseJson(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), false);
    // When the bytes give no JSON object there is no format member to ask, so their opening
    // decides which refusal is given.
    const BackupRefusal unreadable =
        startsAsABackup(bytes) ? BackupRefusal::damaged : BackupRefusal::notABackup;
    if (json.is_discarded() || !json.is_object()) {
        return unreadable;
    }
    const auto format = json.find("format");
    if (format == json.end() || !format->is_string() ||
        fromUtf8(*format) != BackupFile::formatName) {
        return BackupRefusal::notABackup;
    }
    const auto version = json.find("version");
    if (version == json.end() || !version->is_number_integer()) {
        return BackupRefusal::damaged;
    }
    // An unsigned version is compared as unsigned, since a huge one would turn negative when
    // converted: 18446744073709551615 would become -1 and be called damaged instead of too new.
    if (version->is_number_unsigned()
            ? version->get<std::uint64_t>() > static_cast<std::uint64_t>(formatVersion)
            : version->get<std::int64_t>() > formatVersion) {
        return BackupRefusal::tooNew;
    }
    // What is left here is a version below the current one, such as 0 or a negative number.
    if (version->get<std::int64_t>() != formatVersion) {
        return BackupRefusal::damaged;
    }
    const auto account = json.find("account");
    const auto createdAt = json.find("created_at");
    const auto content = json.find("content");
    const auto checksum = json.find("checksum");
    // The count of 6 stands for the five signed members and the checksum. An extra member at this
    // level would not enter the digest, because signedPart rebuilds the five alone, so it is
    // refused here; unknown members are tolerated inside the content.
    if (account == json.end() || !account->is_string() || createdAt == json.end() ||
        !createdAt->is_number_integer() || content == json.end() || checksum == json.end() ||
        !checksum->is_string() || json.size() != 6) {
        return BackupRefusal::damaged;
    }
    // An unsigned time past the limit becomes 4102444800001 without a conversion to signed, and
    // the range check below then refuses it.
    const std::int64_t createdAtMs =
        createdAt->is_number_unsigned() && createdAt->get<std::uint64_t>() > latestTimeMs
            ? latestTimeMs + 1
            : createdAt->get<std::int64_t>();
    if (createdAtMs < 0 || createdAtMs > latestTimeMs) {
        return BackupRefusal::damaged;
    }
    const QString accountText = fromUtf8(*account);
    // The content is hashed as parsed, including members that contentFrom will skip. As the text
    // is dumped anew, extra whitespace in the file does not change the digest.
    if (checksumOf(signedPart(accountText, createdAtMs, *content)) !=
        checksum->get_ref<const std::string&>()) {
        return BackupRefusal::damaged;
    }
    std::optional<BackupContent> read = contentFrom(*content);
    if (!read) {
        return BackupRefusal::damaged;
    }
    return BackupFile{accountText, createdAtMs, std::move(*read)};
}

} // namespace veyra
