/*
 * Turns practice progress into JSON and back, and counts how a list of questions went. Records sit
 * in a list in first-answer order, with a hash from question id to list position for lookup; both
 * writers walk that list, so its order reaches the stored form. Writing has two paths, a JSON tree
 * and direct text, which have to stay in step member by member. Reading a tree goes from session
 * to record to key, and one malformed part rejects the whole session rather than dropping a piece.
 * The mode names and labels are fixed strings chosen by switch.
 */
#include "models/practice_records.h"

#include "models/practice_session_text.h"

#include <QSet>
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace veyra {

using Json = nlohmann::ordered_json;

// These strings become part of preference keys, so changing one leaves sessions stored under the
// old name unfound. The labels below are display text and carry no such tie.
QString practiceModeName(PracticeMode mode) {
    switch (mode) {
    case PracticeMode::sequential:
        return QStringLiteral("sequential");
    case PracticeMode::mockExam:
        return QStringLiteral("mockExam");
    case PracticeMode::wrongBook:
        return QStringLiteral("wrongBook");
    case PracticeMode::flagged:
        return QStringLiteral("flagged");
    case PracticeMode::search:
        return QStringLiteral("search");
    case PracticeMode::review:
        return QStringLiteral("review");
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators points here
    // when a mode is added. Reaching this line with a value outside the enumeration is undefined
    // behaviour.
    Q_UNREACHABLE();
    return {};
}

QString practiceModeLabel(PracticeMode mode) {
    switch (mode) {
    case PracticeMode::sequential:
        return QStringLiteral("顺序练习");
    case PracticeMode::mockExam:
        return QStringLiteral("模拟考试");
    case PracticeMode::wrongBook:
        return QStringLiteral("我的错题");
    case PracticeMode::flagged:
        return QStringLiteral("我的收藏");
    case PracticeMode::search:
        return QStringLiteral("搜索练习");
    case PracticeMode::review:
        return QStringLiteral("今日复习");
    }
    Q_UNREACHABLE();
    return {};
}

QString practiceModeDiagnosticText(PracticeMode mode) {
    return QStringLiteral("PracticeMode.") + practiceModeName(mode);
}

QuestionAnswerRecord::QuestionAnswerRecord(bool isCorrect, QStringList selectedKeys)
    : _isCorrect(isCorrect), _selectedKeys(std::move(selectedKeys)) {}

// Hands out a copy, so a later insert cannot invalidate what the caller holds.
std::optional<QuestionAnswerRecord> PracticeRecordMap::value(const QString& questionId) const {
    const auto position = _positions.constFind(questionId);
    if (position == _positions.cend()) {
        return std::nullopt;
    }
    return _entries[*position].second;
}

// Keeps the invariant that the hash gives each id the index of its entry in the list. No operation
// here removes or reorders entries, so a stored index stays right; adding one that does would mean
// renumbering the hash.
void PracticeRecordMap::insert(const QString& questionId, QuestionAnswerRecord record) {
    const auto position = _positions.constFind(questionId);
    if (position != _positions.cend()) {
        _entries[*position].second = std::move(record);
        return;
    }
    // The size is read before the append because it is the index the new entry is about to get:
    // with three entries it stores 3. Appending first would store an index one too high.
    _positions.insert(questionId, _entries.size());
    _entries.append({questionId, std::move(record)});
}

void PracticeRecordMap::reserve(qsizetype count) {
    _entries.reserve(count);
    _positions.reserve(count);
}

namespace {

// Calls `visit` with the record of every distinct id of the list that has one.
template <class Visit>
void forEachRecordIn(const PracticeRecordMap& records, const QStringList& questionIds,
                     Visit visit) {
    // Remembers ids already met, with or without a record, so the list a, b, a with a record for a
    // alone leads to one visit.
    QSet<QString> seen;
    seen.reserve(questionIds.size());
    for (const QString& id : questionIds) {
        if (seen.contains(id)) {
            continue;
        }
        seen.insert(id);
        if (const auto record = records.value(id)) {
            visit(*record);
        }
    }
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

QString fromUtf8(const std::string& text) {
    // The explicit length keeps text after an embedded NUL character, which a NUL-terminated
    // conversion would cut off.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Json recordJson(const QuestionAnswerRecord& record) {
    Json keys = Json::array();
    for (const QString& key : record.selectedKeys()) {
        keys.push_back(utf8(key));
    }
    Json json = Json::object();
    json.emplace("isCorrect", record.isCorrect());
    json.emplace("selectedKeys", std::move(keys));
    return json;
}

// A JSON string as the JSON library writes it: quote, backslash and control characters
// escaped (the short forms where they exist, else \u00xx), everything else as it is.
void appendJsonString(QString& out, const QString& text) {
    static const char16_t hexDigits[] = u"0123456789abcdef";
    out += QLatin1Char('"');
    // Text that needs no escaping is appended in one piece instead of character by character.
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar character) {
        return character.unicode() < 0x20 || character == u'"' || character == u'\\';
    });
    if (plain) {
        out += text;
        out += QLatin1Char('"');
        return;
    }
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        switch (unit) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\b':
            out += QStringLiteral("\\b");
            break;
        case u'\f':
            out += QStringLiteral("\\f");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (unit < 0x20) {
                out += QStringLiteral("\\u00");
                out += QChar(hexDigits[unit >> 4]);
                out += QChar(hexDigits[unit & 0xf]);
            } else {
                out += character;
            }
        }
    }
    out += QLatin1Char('"');
}

// Folds a missing member and a null one into a null pointer. Otherwise the result points into the
// object and lasts no longer than it does.
const Json* presentMember(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

// Both members are required here, unlike those of the session, and a single key that is not a
// string rejects the record. An empty key array is accepted.
std::optional<QuestionAnswerRecord> recordFromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const Json* isCorrect = presentMember(json, "isCorrect");
    const Json* selectedKeys = presentMember(json, "selectedKeys");
    if (isCorrect == nullptr || !isCorrect->is_boolean() || selectedKeys == nullptr ||
        !selectedKeys->is_array()) {
        return std::nullopt;
    }
    QStringList keys;
    keys.reserve(static_cast<qsizetype>(selectedKeys->size()));
    for (const Json& key : *selectedKeys) {
        if (!key.is_string()) {
            return std::nullopt;
        }
        keys.append(fromUtf8(key.get_ref<const std::string&>()));
    }
    return QuestionAnswerRecord(isCorrect->get<bool>(), std::move(keys));
}

std::optional<int> indexFromJson(const Json* json) {
    if (json == nullptr) {
        return 0;
    }
    // Unsigned is tested first because the integer test below is also true for unsigned numbers,
    // and a value beyond the signed 64-bit range would be changed by reading it as signed.
    // 2147483648 is refused here as one above the largest int; a number written as 1.0 matches
    // neither test and is refused at the end.
    if (json->is_number_unsigned()) {
        const auto value = json->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            return std::nullopt;
        }
        return static_cast<int>(value);
    }
    if (json->is_number_integer()) {
        const auto value = json->get<std::int64_t>();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(value);
    }
    return std::nullopt;
}

} // namespace

int PracticeSessionData::answeredCountFor(const QStringList& questionIds) const {
    int count = 0;
    forEachRecordIn(records, questionIds, [&count](const QuestionAnswerRecord&) { ++count; });
    return count;
}

int PracticeSessionData::correctCountFor(const QStringList& questionIds) const {
    int count = 0;
    forEachRecordIn(records, questionIds, [&count](const QuestionAnswerRecord& record) {
        count += record.isCorrect() ? 1 : 0;
    });
    return count;
}

// Both counts skip repeated ids in the same way, so the difference cannot be negative.
int PracticeSessionData::wrongCountFor(const QStringList& questionIds) const {
    return answeredCountFor(questionIds) - correctCountFor(questionIds);
}

double PracticeSessionData::accuracyPercentFor(const QStringList& questionIds, int total) const {
    if (total <= 0) {
        return 0;
    }
    // The factor 100.0 makes this floating-point arithmetic: 3 correct with a total of 8 gives
    // 37.5. The total is the caller's and need not equal the length of the list.
    return correctCountFor(questionIds) * 100.0 / total;
}

Json PracticeSessionData::toJson() const {
    // Built member by member in map order; the ids are distinct, so the duplicate check of an
    // ordered object (linear per member) is not needed.
    Json::object_t recordMembers;
    // The ordered object is a vector of pairs underneath; this reference reaches that vector,
    // whose emplace_back adds without looking for an equal key.
    auto& memberList = static_cast<Json::object_t::Container&>(recordMembers);
    memberList.reserve(static_cast<std::size_t>(records.size()));
    for (const auto& [id, record] : records) {
        memberList.emplace_back(utf8(id), recordJson(record));
    }
    Json json = Json::object();
    json.emplace("currentIndex", currentIndex);
    // Parentheses matter: with braces the value could be taken as an initializer list and wrapped
    // in an array.
    json.emplace("records", Json(std::move(recordMembers)));
    return json;
}

QString PracticeSessionData::toJsonText() const {
    // Written directly rather than through toJson(): a session is re-encoded on every answer
    // and can hold thousands of records. The output is exactly toJson().dump().
    QString text;
    // An estimate, not a limit. The fixed outer text takes 30 characters, leaving 10 for the
    // index; a record's fixed text takes up to 39 with its comma, leaving 17 for the quoted id and
    // keys.
    text.reserve(40 + records.size() * 56);
    text += QStringLiteral("{\"currentIndex\":");
    text += QString::number(currentIndex);
    text += QStringLiteral(",\"records\":{");
    bool firstRecord = true;
    for (const auto& [id, record] : records) {
        if (!firstRecord) {
            text += QLatin1Char(',');
        }
        firstRecord = false;
        appendJsonString(text, id);
        text += record.isCorrect() ? QStringLiteral(":{\"isCorrect\":true,\"selectedKeys\":[")
                                   : QStringLiteral(":{\"isCorrect\":false,\"selectedKeys\":[");
        for (qsizetype index = 0; index < record.selectedKeys().size(); ++index) {
            if (index > 0) {
                text += QLatin1Char(',');
            }
            appendJsonString(text, record.selectedKeys()[index]);
        }
        text += QStringLiteral("]}");
    }
    text += QStringLiteral("}}");
    return text;
}

std::optional<PracticeSessionData> PracticeSessionData::fromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto index = indexFromJson(presentMember(json, "currentIndex"));
    if (!index) {
        return std::nullopt;
    }
    PracticeSessionData session{.currentIndex = *index, .records = {}};
    const Json* recordsJson = presentMember(json, "records");
    if (recordsJson == nullptr) {
        // A session without records is valid and keeps the index just read.
        return session;
    }
    if (!recordsJson->is_object()) {
        return std::nullopt;
    }
    // Members come in the order they hold in the JSON object, so the first-answer order survives a
    // round trip; equality of two record maps depends on that order too.
    for (const auto& [id, recordJsonValue] : recordsJson->items()) {
        auto record = recordFromJson(recordJsonValue);
        if (!record) {
            return std::nullopt;
        }
        session.records.insert(fromUtf8(id), std::move(*record));
    }
    return session;
}

std::optional<PracticeSessionData> PracticeSessionData::fromJsonText(const QString& text) {
    return readPracticeSessionText(text);
}

} // namespace veyra
