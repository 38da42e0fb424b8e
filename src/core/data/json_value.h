#pragma once

#include <QString>
#include <QVarLengthArray>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

namespace veyra {

using Json = nlohmann::ordered_json;

// JSON text as a document, exactly as Json::parse reads it but safe from deep nesting (see
// data/json_document.h): throws Json::parse_error and Json::out_of_range as Json::parse does, or
// gives a discarded value when allowExceptions is false. Every JSON text from outside goes
// through it.
Json parseJson(std::string_view utf8, bool allowExceptions = true);

// Lenient readers for server JSON. A member that is missing and a member holding null are the
// same thing here: absent, represented by a null pointer.

// The member's value, or nullptr when `object` is not an object, lacks the key or holds null.
const Json* jsonMember(const Json& object, std::string_view key);

// The first of `keys` whose value is not absent.
const Json* firstPresentMember(const Json& object, std::initializer_list<std::string_view> keys);

// The text form of a value: a string unchanged; an integer in decimal; a real in the shortest
// form that reads back to the same value, always with a decimal point or an exponent ("2.0");
// true and false; null as "null"; arrays and objects as compact JSON.
QString jsonTextForm(const Json& value);

// jsonTextForm(value) written over `buffer`, whose room is reused: for texts that are only
// looked at, so that reading one costs no allocation once the buffer is large enough. The view
// lasts until the buffer changes.
QStringView jsonTextInto(const Json& value, QString& buffer);

// UTF-8 bytes decoded over `buffer` as jsonTextInto decodes a string.
QStringView utf8TextInto(std::string_view utf8, QString& buffer);

// The elements of `text` when it is the JSON text of an array whose elements are all strings
// without escapes, as their UTF-8 bytes (which are valid UTF-8); nothing for any other text.
// Such arrays are read far faster this way than into a document, with the same elements.
std::optional<QVarLengthArray<std::string_view, 16>> plainJsonStringArray(std::string_view text);

// jsonTextForm(value).toLower() written over `buffer` the same way; most texts that are compared
// without case are ASCII, which lower-cases in place.
QStringView jsonLowerCasedTextInto(const Json& value, QString& buffer);

// UTF-8 bytes as held by nlohmann, as a QString exactly as QString::fromUtf8 reads them, in a
// buffer of exactly the string's size.
QString jsonStringToQString(const std::string& utf8);

// Lenient integer: an integer unchanged, a real truncated toward zero, any other value read as
// text (white space around it ignored, optional sign, decimal digits or hexadecimal digits after
// "0x"). Absent, unparsable or out of range gives nothing.
std::optional<qint64> lenientInt(const Json* value);

// The lenient integer reading of a text alone.
std::optional<qint64> parseIntText(const QString& text);

// Lenient real: a real unchanged, an integer converted, any other value read as text and parsed
// as a decimal floating-point number (white space around it ignored). Absent or unparsable gives
// nothing.
std::optional<double> lenientReal(const Json* value);

// Lenient boolean: true for the boolean true, a number equal to 1, or a text that is "1",
// "true" or "yes" after trimming and lower-casing; false otherwise, absent included.
bool isTruthy(const Json* value);

} // namespace veyra
