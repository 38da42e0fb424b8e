#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace veyra::stored_json {

// The strict readers and writers of the forms Veyra stores for itself (timed exams and their
// records): unlike the lenient readers of the server's questions, a member of another type
// makes the whole form unreadable, because Veyra wrote it and anything else is damage.

using Json = nlohmann::ordered_json;
using WallTime = std::chrono::system_clock::time_point;

// Stored times and spans lie between 1970 and 2100: beyond that they are damage, and the
// difference of two of them, in the system clock's nanoseconds, would overflow.
inline constexpr qint64 latestStoredMilliseconds = 4102444800000;

std::string utf8(const QString& text);
QString fromUtf8(const std::string& text);
qint64 epochMilliseconds(WallTime moment);
WallTime wallTimeAt(qint64 epochMs);
Json stringArray(const QStringList& texts);

// The member `name` unless it is missing or null.
const Json* presentMember(const Json& object, const char* name);
std::optional<QString> textMember(const Json& object, const char* name);
std::optional<qint64> integerMember(const Json& object, const char* name);
// A time or span in milliseconds between 0 and latestStoredMilliseconds.
std::optional<qint64> storedTimeMember(const Json& object, const char* name);
std::optional<int> integerMemberIn(const Json& object, const char* name, int lowest, int highest);
std::optional<bool> booleanMember(const Json& object, const char* name);
// A list of texts; nothing when any element is not a text.
std::optional<QStringList> texts(const Json& array);
// A list of distinct texts; nothing when any element is not a text or repeats.
std::optional<QStringList> distinctTexts(const Json& array);

} // namespace veyra::stored_json
