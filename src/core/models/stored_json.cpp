/*
 * Converts between Qt texts, wall-clock times and JSON values, and reads typed members out of a
 * JSON object without coercing them. The member readers go through presentMember, so a missing
 * member, a null one and a value of another type give the same empty result. The range readers
 * build on integerMember, which first brings the number into the signed 64-bit range. Failure is
 * reported by an empty optional or a null pointer, and no reader changes the JSON it is given.
 */
#include "models/stored_json.h"

#include <QSet>
#include <limits>

namespace veyra::stored_json {

using std::chrono::milliseconds;

std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// duration_cast drops what lies below a millisecond, so a moment that is stored and read back can
// differ from the original by less than that.
qint64 epochMilliseconds(WallTime moment) {
    return std::chrono::duration_cast<milliseconds>(moment.time_since_epoch()).count();
}

WallTime wallTimeAt(qint64 epochMs) {
    return WallTime(std::chrono::duration_cast<WallTime::duration>(milliseconds(epochMs)));
}

Json stringArray(const QStringList& texts) {
    Json array = Json::array();
    for (const QString& text : texts) {
        array.push_back(utf8(text));
    }
    return array;
}

// The pointer aims into the object and holds only while that member stays in place. find gives
// end() for a value that is not an object, so such input yields null too.
const Json* presentMember(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> textMember(const Json& object, const char* name) {
    const Json* value = presentMember(object, name);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return fromUtf8(value->get_ref<const std::string&>());
}

std::optional<qint64> integerMember(const Json& object, const char* name) {
    const Json* value = presentMember(object, name);
    if (value == nullptr || !value->is_number_integer()) {
        return std::nullopt;
    }
    // The parser keeps non-negative integers as unsigned, so the upper bound is tested before the
    // cast: 9223372036854775808 would otherwise turn into a negative number.
    if (value->is_number_unsigned()) {
        const auto unsignedValue = value->get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(unsignedValue);
    }
    return value->get<qint64>();
}

std::optional<qint64> storedTimeMember(const Json& object, const char* name) {
    const std::optional<qint64> value = integerMember(object, name);
    if (!value || *value < 0 || *value > latestStoredMilliseconds) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> integerMemberIn(const Json& object, const char* name, int lowest, int highest) {
    const std::optional<qint64> value = integerMember(object, name);
    // Compared at 64 bits before narrowing: 4294967297 cast to int first would pass as 1.
    if (!value || *value < lowest || *value > highest) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::optional<QStringList> distinctTexts(const Json& array) {
    if (!array.is_array()) {
        return std::nullopt;
    }
    QStringList texts;
    // The list keeps the order of the array and the set answers the repeat test. An empty array
    // gives an empty list, which is not the same as nullopt.
    QSet<QString> seen;
    for (const Json& element : array) {
        if (!element.is_string()) {
            return std::nullopt;
        }
        const QString text = fromUtf8(element.get_ref<const std::string&>());
        if (seen.contains(text)) {
            return std::nullopt;
        }
        seen.insert(text);
        texts.append(text);
    }
    return texts;
}

std::optional<bool> booleanMember(const Json& object, const char* name) {
    const Json* value = presentMember(object, name);
    if (value == nullptr || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<QStringList> texts(const Json& array) {
    if (!array.is_array()) {
        return std::nullopt;
    }
    QStringList result;
    result.reserve(static_cast<qsizetype>(array.size()));
    for (const Json& element : array) {
        if (!element.is_string()) {
            return std::nullopt;
        }
        result.append(fromUtf8(element.get_ref<const std::string&>()));
    }
    return result;
}

} // namespace veyra::stored_json
