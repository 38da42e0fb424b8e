#include "data/json_value.h"

#include "data/ecma_text.h"
#include "data/json_document.h"

#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace veyra {

namespace {

bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

bool isJsonSpace(unsigned char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

bool isByteIn(const unsigned char* byte, const unsigned char* end, unsigned char low,
              unsigned char high) {
    return byte < end && *byte >= low && *byte <= high;
}

// The length of the character at `byte` inside a JSON string that needs no escape: any byte
// from U+0020 on but the quotation mark and the backslash, or a well-formed UTF-8 sequence (the
// forms the JSON parser accepts). 0 for anything else, which leaves the text to the parser.
qsizetype plainStringSequenceLength(const unsigned char* byte, const unsigned char* end) {
    const unsigned lead = *byte;
    if (lead < 0x80) {
        return lead >= 0x20 && lead != '"' && lead != '\\' ? 1 : 0;
    }
    // The second byte's range depends on the lead; the bytes after it are 80..BF.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    qsizetype length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (!isByteIn(byte + 1, end, secondLow, secondHigh)) {
        return 0;
    }
    for (qsizetype i = 2; i < length; ++i) {
        if (!isByteIn(byte + i, end, 0x80, 0xBF)) {
            return 0;
        }
    }
    return length;
}

// Decodes `utf8` into `units` (room for one unit per byte) the way QString::fromUtf8 does, for the
// text that banks are made of: ASCII and the two- and three-byte forms of the Basic Multilingual
// Plane. Returns the number of units, or -1 for anything else (a leading byte order mark, a
// character beyond the plane, a noncharacter, an invalid sequence), which is left to Qt's decoder.
qsizetype decodeCommonUtf8(std::string_view utf8, QChar* units) {
    const auto* byte = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = byte + utf8.size();
    if (utf8.size() >= 3 && byte[0] == 0xEF && byte[1] == 0xBB && byte[2] == 0xBF) {
        return -1;
    }
    QChar* out = units;
    while (byte < end) {
        const unsigned lead = *byte;
        if (lead < 0x80) {
            *out++ = QChar(static_cast<char16_t>(lead));
            ++byte;
            continue;
        }
        // Chinese text is three-byte forms, looked at first and with as few branches as may be.
        if ((lead & 0xF0u) == 0xE0u) {
            if (end - byte < 3) {
                return -1;
            }
            // Continuation bytes become 00..3F.
            const unsigned second = byte[1] ^ 0x80u;
            const unsigned third = byte[2] ^ 0x80u;
            if ((second | third) > 0x3Fu) {
                return -1;
            }
            const unsigned unit = (lead & 0x0Fu) << 12 | second << 6 | third;
            // Overlong forms, surrogates and noncharacters.
            if (unit < 0x800 || unit - 0xD800u < 0x800u || unit - 0xFDD0u < 0x20u ||
                unit >= 0xFFFE) {
                return -1;
            }
            *out++ = QChar(static_cast<char16_t>(unit));
            byte += 3;
            continue;
        }
        if (lead < 0xC2 || lead >= 0xE0 || end - byte < 2 || !isContinuationByte(byte[1])) {
            return -1;
        }
        *out++ = QChar(static_cast<char16_t>((lead & 0x1Fu) << 6 | (byte[1] & 0x3Fu)));
        byte += 2;
    }
    return out - units;
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int hexDigitValue(QChar c) {
    if (isAsciiDigit(c)) {
        return c.unicode() - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c.unicode() - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c.unicode() - u'A' + 10;
    }
    return -1;
}

std::optional<qint64> truncatedReal(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double truncated = std::trunc(value);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (truncated >= limit || truncated < -limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(truncated);
}

// Accepts [sign] digits [. digits] [exponent] or [sign] . digits [exponent], ASCII only.
std::optional<double> parseDecimalText(const QString& text) {
    const QString t = trimmedText(text);
    std::string ascii;
    ascii.reserve(static_cast<size_t>(t.size()));
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    qsizetype intDigits = 0;
    qsizetype fracDigits = 0;
    for (; i < t.size() && isAsciiDigit(t[i]); ++i, ++intDigits) {
        ascii.push_back(static_cast<char>(t[i].unicode()));
    }
    if (i < t.size() && t[i] == u'.') {
        ascii.push_back('.');
        for (++i; i < t.size() && isAsciiDigit(t[i]); ++i, ++fracDigits) {
            ascii.push_back(static_cast<char>(t[i].unicode()));
        }
    }
    if (intDigits + fracDigits == 0) {
        return std::nullopt;
    }
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
            ascii.push_back(static_cast<char>(t[i].unicode()));
            ++i;
        }
        qsizetype expDigits = 0;
        for (; i < t.size() && isAsciiDigit(t[i]); ++i, ++expDigits) {
            ascii.push_back(static_cast<char>(t[i].unicode()));
        }
        if (expDigits == 0) {
            return std::nullopt;
        }
    }
    if (i != t.size()) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (end != ascii.data() + ascii.size()) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        // Too large becomes infinity and too small becomes zero, as a decimal reader rounds.
        value = std::abs(std::strtod(ascii.c_str(), nullptr));
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::string compactScalarText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

Json parseJson(std::string_view utf8, bool allowExceptions) {
    return parseJsonText<Json>(utf8, allowExceptions);
}

const Json* jsonMember(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

const Json* firstPresentMember(const Json& object, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        if (const Json* value = jsonMember(object, key)) {
            return value;
        }
    }
    return nullptr;
}

QString jsonStringToQString(const std::string& utf8) {
    // QString::fromUtf8 keeps a buffer of one unit per byte, three times what Chinese text
    // needs, and questions keep their texts for the life of the bank. Decoding into scratch
    // space and copying gives a string of exactly its size with fromUtf8's very result.
    // Most member texts of a bank are ASCII: ids, letters, numbers as text.
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
        return QString::fromLatin1(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    thread_local std::vector<QChar> scratch;
    const QByteArrayView bytes(utf8.data(), static_cast<qsizetype>(utf8.size()));
    scratch.resize(utf8.size());
    if (const qsizetype size = decodeCommonUtf8(utf8, scratch.data()); size >= 0) {
        return QString(scratch.data(), size);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    scratch.resize(static_cast<size_t>(decoder.requiredSpace(bytes.size())));
    const QChar* end = decoder.appendToBuffer(scratch.data(), bytes);
    return QString(scratch.data(), end - scratch.data());
}

QStringView jsonTextInto(const Json& value, QString& buffer) {
    if (!value.is_string()) {
        buffer = jsonTextForm(value);
        return buffer;
    }
    return utf8TextInto(value.get_ref<const std::string&>(), buffer);
}

QStringView utf8TextInto(std::string_view utf8, QString& buffer) {
    const auto size = static_cast<qsizetype>(utf8.size());
    // Each byte gives at most one UTF-16 unit, and an ASCII byte exactly one.
    buffer.resize(size);
    QChar* units = buffer.data();
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
        for (qsizetype i = 0; i < size; ++i) {
            units[i] = QChar(static_cast<char16_t>(utf8[static_cast<std::size_t>(i)]));
        }
        return QStringView(units, size);
    }
    if (const qsizetype decoded = decodeCommonUtf8(utf8, units); decoded >= 0) {
        return QStringView(units, decoded);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QByteArrayView bytes(utf8.data(), size);
    buffer.resize(decoder.requiredSpace(size));
    units = buffer.data();
    const QChar* end = decoder.appendToBuffer(units, bytes);
    return QStringView(units, end - units);
}

std::optional<QVarLengthArray<std::string_view, 16>> plainJsonStringArray(std::string_view text) {
    const auto* byte = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = byte + text.size();
    const auto skipSpace = [&] {
        while (byte < end && isJsonSpace(*byte)) {
            ++byte;
        }
    };
    skipSpace();
    if (byte == end || *byte != '[') {
        return std::nullopt;
    }
    ++byte;
    skipSpace();
    QVarLengthArray<std::string_view, 16> elements;
    if (byte < end && *byte == ']') {
        ++byte;
    } else {
        for (;;) {
            if (byte == end || *byte != '"') {
                return std::nullopt;
            }
            const unsigned char* const first = ++byte;
            while (byte < end && *byte != '"') {
                const qsizetype length = plainStringSequenceLength(byte, end);
                if (length == 0) {
                    return std::nullopt;
                }
                byte += length;
            }
            if (byte == end) {
                return std::nullopt;
            }
            elements.append(std::string_view(reinterpret_cast<const char*>(first),
                                             static_cast<std::size_t>(byte - first)));
            ++byte;
            skipSpace();
            if (byte < end && *byte == ',') {
                ++byte;
                skipSpace();
                continue;
            }
            if (byte < end && *byte == ']') {
                ++byte;
                break;
            }
            return std::nullopt;
        }
    }
    skipSpace();
    if (byte != end) {
        return std::nullopt;
    }
    return elements;
}

QStringView jsonLowerCasedTextInto(const Json& value, QString& buffer) {
    const QStringView text = jsonTextInto(value, buffer);
    if (!isAsciiText(text)) {
        buffer = text.toString().toLower();
        return buffer;
    }
    QChar* units = buffer.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = units[i].unicode();
        if (unit >= u'A' && unit <= u'Z') {
            units[i] = QChar(static_cast<char16_t>(unit + (u'a' - u'A')));
        }
    }
    return QStringView(units, text.size());
}

QString jsonTextForm(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return jsonStringToQString(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case Json::value_t::array:
    case Json::value_t::object:
        return jsonStringToQString(compactJsonText(value));
    default:
        // Reals come out shortest round-trip with ".0" or an exponent. Foreign text is replaced
        // rather than thrown on.
        return jsonStringToQString(compactScalarText(value));
    }
}

std::optional<qint64> parseIntText(const QString& text) {
    const QString t = trimmedText(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == t.size()) {
        return std::nullopt;
    }
    // Accumulate as a negative number so that the minimum value fits.
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    qint64 accumulated = 0;
    for (; i < t.size(); ++i) {
        const int digit =
            base == 16 ? hexDigitValue(t[i]) : (isAsciiDigit(t[i]) ? t[i].unicode() - u'0' : -1);
        if (digit < 0) {
            return std::nullopt;
        }
        if (accumulated < (minimum + digit) / base) {
            return std::nullopt;
        }
        accumulated = accumulated * base - digit;
    }
    if (!negative) {
        if (accumulated == minimum) {
            return std::nullopt;
        }
        return -accumulated;
    }
    return accumulated;
}

std::optional<qint64> lenientInt(const Json* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    switch (value->type()) {
    case Json::value_t::number_integer:
        return value->get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const auto unsignedValue = value->get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(unsignedValue);
    }
    case Json::value_t::number_float:
        return truncatedReal(value->get<double>());
    default:
        return parseIntText(jsonTextForm(*value));
    }
}

std::optional<double> lenientReal(const Json* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    switch (value->type()) {
    case Json::value_t::number_integer:
        return static_cast<double>(value->get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return static_cast<double>(value->get<std::uint64_t>());
    case Json::value_t::number_float:
        return value->get<double>();
    default:
        return parseDecimalText(jsonTextForm(*value));
    }
}

bool isTruthy(const Json* value) {
    if (value == nullptr) {
        return false;
    }
    switch (value->type()) {
    case Json::value_t::boolean:
        return value->get<bool>();
    case Json::value_t::number_integer:
        return value->get<std::int64_t>() == 1;
    case Json::value_t::number_unsigned:
        return value->get<std::uint64_t>() == 1;
    case Json::value_t::number_float:
        return value->get<double>() == 1.0;
    default: {
        const QString text = trimmedText(jsonTextForm(*value)).toLower();
        return text == u"1" || text == u"true" || text == u"yes";
    }
    }
}

} // namespace veyra
