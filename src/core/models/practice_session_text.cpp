#include "models/practice_session_text.h"

#include <QSet>
#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <vector>

namespace veyra {

namespace {

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

int hexValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') {
        return unit - u'0';
    }
    if (unit >= u'a' && unit <= u'f') {
        return unit - u'a' + 10;
    }
    if (unit >= u'A' && unit <= u'F') {
        return unit - u'A' + 10;
    }
    return -1;
}

// An option key as a text; the one-letter keys nearly every answer holds are shared.
QString keyText(QStringView key) {
    static const std::array<QString, 26> letters = [] {
        std::array<QString, 26> texts;
        for (int i = 0; i < 26; ++i) {
            texts[static_cast<size_t>(i)] = QString(QChar(u'A' + i));
        }
        return texts;
    }();
    if (key.size() == 1 && key[0] >= u'A' && key[0] <= u'Z') {
        return letters[static_cast<size_t>(key[0].unicode() - u'A')];
    }
    return key.toString();
}

// A member value as the session's reading sees it, the last one of a repeated member winning.
enum class Seen { absent, valid, invalid };

// One number literal of the JSON grammar, scanned.
struct NumberToken {
    bool negative = false;
    bool isInteger = false; // no fraction, no exponent
    std::string text;       // the literal in ASCII, for the conversions
};

class SessionTextReader {
public:
    explicit SessionTextReader(QStringView text)
        : _position(text.utf16()), _end(text.utf16() + text.size()) {}

    std::optional<PracticeSessionData> read() {
        // The UTF-8 reader skips a byte-order mark at the very start, and only there.
        if (_position != _end && *_position == 0xFEFF) {
            ++_position;
        }
        skipSpace();
        if (_position == _end || *_position != u'{') {
            // Anything but an object never reads as a session, well-formed or not.
            return std::nullopt;
        }
        ++_position;
        int index = 0;
        Seen indexSeen = Seen::absent;
        PracticeRecordMap records;
        Seen recordsSeen = Seen::absent;
        if (!readMembers(u'}', [&](Key key) {
                if (key == Key::currentIndex) {
                    return readIndex(index, indexSeen);
                }
                if (key == Key::records) {
                    return readRecords(records, recordsSeen);
                }
                return skipValue();
            })) {
            return std::nullopt;
        }
        skipSpace();
        // The JSON reader takes a NUL character for the end of its input.
        const bool ended = _position == _end || *_position == 0;
        if (!ended || indexSeen == Seen::invalid || recordsSeen == Seen::invalid) {
            return std::nullopt;
        }
        PracticeSessionData session;
        session.currentIndex = indexSeen == Seen::valid ? index : 0;
        if (recordsSeen == Seen::valid) {
            session.records = std::move(records);
        }
        return session;
    }

private:
    enum class Key { currentIndex, records, isCorrect, selectedKeys, other };

    void skipSpace() {
        while (_position != _end && (*_position == u' ' || *_position == u'\t' ||
                                     *_position == u'\n' || *_position == u'\r')) {
            ++_position;
        }
    }

    bool take(char16_t unit) {
        skipSpace();
        if (_position == _end || *_position != unit) {
            return false;
        }
        ++_position;
        return true;
    }

    bool at(char16_t unit) {
        skipSpace();
        return _position != _end && *_position == unit;
    }

    // The members of an object whose "{" has been read, up to its `close`: each name is read
    // and handed to `member` as a Key, which reads the value. False on a syntax error.
    template <class Member> bool readMembers(char16_t close, Member member) {
        if (at(close)) {
            ++_position;
            return true;
        }
        for (;;) {
            Key key = Key::other;
            if (!readKey(key) || !take(u':') || !member(key)) {
                return false;
            }
            if (take(u',')) {
                continue;
            }
            return take(close);
        }
    }

    bool readKey(Key& key) {
        QStringView name;
        if (!at(u'"') || !readStringView(name)) {
            return false;
        }
        key = name == u"currentIndex"   ? Key::currentIndex
              : name == u"records"      ? Key::records
              : name == u"isCorrect"    ? Key::isCorrect
              : name == u"selectedKeys" ? Key::selectedKeys
                                        : Key::other;
        return true;
    }

    // A string whose opening quote is next, as a view: of the text itself when the string holds
    // nothing to decode (the usual case), else of the decoded copy in the scratch buffer, which
    // the next string reuses.
    bool readStringView(QStringView& out) {
        const char16_t* start = _position + 1;
        for (const char16_t* unit = start; unit != _end; ++unit) {
            if (*unit == u'"') {
                out = QStringView(start, unit - start);
                _position = unit + 1;
                return true;
            }
            if (*unit < 0x20 || *unit == u'\\' || (*unit >= 0xD800 && *unit <= 0xDFFF)) {
                break;
            }
        }
        _scratch.clear();
        if (!readString(&_scratch)) {
            return false;
        }
        out = _scratch;
        return true;
    }

    // A string of its own, in a buffer of exactly its size.
    bool readOwnString(QString& out) {
        QStringView view;
        if (!readStringView(view)) {
            return false;
        }
        out = QString(view.data(), view.size());
        return true;
    }

    // A string whose opening quote is next, decoded into `out` (appended) unless it is null.
    bool readString(QString* out) {
        ++_position; // the opening quote
        const char16_t* runStart = _position;
        auto flushRun = [&] {
            if (out != nullptr && _position != runStart) {
                out->append(QStringView(runStart, _position - runStart));
            }
        };
        while (_position != _end) {
            const char16_t unit = *_position;
            if (unit == u'"') {
                flushRun();
                ++_position;
                return true;
            }
            if (unit < 0x20) {
                return false;
            }
            if (unit == u'\\') {
                flushRun();
                if (!readEscape(out)) {
                    return false;
                }
                runStart = _position;
                continue;
            }
            if (isHighSurrogate(unit) && _position + 1 != _end && isLowSurrogate(_position[1])) {
                _position += 2;
                continue;
            }
            if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
                // What UTF-8 cannot carry is written as "?" when the text is encoded.
                flushRun();
                if (out != nullptr) {
                    out->append(u'?');
                }
                ++_position;
                runStart = _position;
                continue;
            }
            ++_position;
        }
        return false;
    }

    bool readHex4(char16_t& unit) {
        if (_end - _position < 4) {
            return false;
        }
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(_position[i]);
            if (digit < 0) {
                return false;
            }
            value = value * 16 + digit;
        }
        _position += 4;
        unit = static_cast<char16_t>(value);
        return true;
    }

    bool readEscape(QString* out) {
        ++_position; // the backslash
        if (_position == _end) {
            return false;
        }
        const char16_t kind = *_position++;
        char16_t unit = 0;
        switch (kind) {
        case u'"':
        case u'\\':
        case u'/':
            unit = kind;
            break;
        case u'b':
            unit = u'\b';
            break;
        case u'f':
            unit = u'\f';
            break;
        case u'n':
            unit = u'\n';
            break;
        case u'r':
            unit = u'\r';
            break;
        case u't':
            unit = u'\t';
            break;
        case u'u': {
            if (!readHex4(unit) || isLowSurrogate(unit)) {
                return false;
            }
            if (isHighSurrogate(unit)) {
                // Only a pair of escapes makes a character beyond the basic plane.
                char16_t low = 0;
                if (_end - _position < 2 || _position[0] != u'\\' || _position[1] != u'u') {
                    return false;
                }
                _position += 2;
                if (!readHex4(low) || !isLowSurrogate(low)) {
                    return false;
                }
                if (out != nullptr) {
                    out->append(QChar(unit));
                    out->append(QChar(low));
                }
                return true;
            }
            break;
        }
        default:
            return false;
        }
        if (out != nullptr) {
            out->append(QChar(unit));
        }
        return true;
    }

    bool readLiteral(QStringView word) {
        if (_end - _position < word.size() || QStringView(_position, word.size()) != word) {
            return false;
        }
        _position += word.size();
        return true;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool readNumber(NumberToken& token) {
        auto digits = [&] {
            const char16_t* start = _position;
            while (_position != _end && *_position >= u'0' && *_position <= u'9') {
                token.text.push_back(static_cast<char>(*_position++));
            }
            return _position != start;
        };
        token = NumberToken{};
        if (_position != _end && *_position == u'-') {
            token.negative = true;
            token.text.push_back('-');
            ++_position;
        }
        if (_position == _end || *_position < u'0' || *_position > u'9') {
            return false;
        }
        if (*_position == u'0') {
            token.text.push_back('0');
            ++_position;
        } else {
            digits();
        }
        token.isInteger = true;
        if (_position != _end && *_position == u'.') {
            token.isInteger = false;
            token.text.push_back('.');
            ++_position;
            if (!digits()) {
                return false;
            }
        }
        if (_position != _end && (*_position == u'e' || *_position == u'E')) {
            token.isInteger = false;
            token.text.push_back('e');
            ++_position;
            if (_position != _end && (*_position == u'+' || *_position == u'-')) {
                token.text.push_back(static_cast<char>(*_position++));
            }
            if (!digits()) {
                return false;
            }
        }
        return true;
    }

    // The integer a literal without fraction and exponent stands for, when it fits the JSON
    // reader's integers (64 bits, unsigned when not negative); otherwise it is read as a double.
    static std::optional<qint64> integerValue(const NumberToken& token) {
        const char* first = token.text.data();
        const char* last = first + token.text.size();
        if (token.negative) {
            qint64 value = 0;
            const auto [end, error] = std::from_chars(first, last, value);
            return error == std::errc() && end == last ? std::optional(value) : std::nullopt;
        }
        quint64 value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last) {
            return std::nullopt;
        }
        // Large unsigned values only need to be told from the small ones here.
        return value > quint64(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : qint64(value);
    }

    // A literal read as a double must be finite; the JSON reader refuses the whole text
    // otherwise.
    static bool finiteAsDouble(const NumberToken& token) {
        double value = 0;
        const char* first = token.text.data();
        const char* last = first + token.text.size();
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc::result_out_of_range) {
            return true;
        }
        // Out of range is either too large (infinity) or too small (zero, which is fine): a
        // number of at least 1 in magnitude cannot be too small.
        const size_t mantissaStart = token.negative ? 1 : 0;
        const size_t exponentAt = token.text.find('e');
        const std::string mantissa = token.text.substr(
            mantissaStart,
            exponentAt == std::string::npos ? std::string::npos : exponentAt - mantissaStart);
        const size_t point = mantissa.find('.');
        const size_t integerDigits = point == std::string::npos ? mantissa.size() : point;
        const size_t firstSignificant = mantissa.find_first_of("123456789");
        if (firstSignificant == std::string::npos) {
            return true;
        }
        // The power of ten of the first significant digit, before the exponent.
        const long long leading = firstSignificant < integerDigits
                                      ? static_cast<long long>(integerDigits - 1 - firstSignificant)
                                      : -static_cast<long long>(firstSignificant - integerDigits);
        long long exponent = 0;
        if (exponentAt != std::string::npos) {
            const char* digits = token.text.data() + exponentAt + 1;
            const bool negativeExponent = *digits == '-';
            if (*digits == '-' || *digits == '+') {
                ++digits;
            }
            for (; digits != last; ++digits) {
                exponent = std::min(exponent * 10 + (*digits - '0'), 1'000'000'000LL);
            }
            exponent = negativeExponent ? -exponent : exponent;
        }
        return leading + exponent < 0;
    }

    // A number anywhere in the text: well-formed, and finite when it is read as a double.
    bool readAnyNumber(NumberToken& token) {
        if (!readNumber(token)) {
            return false;
        }
        return (token.isInteger && integerValue(token)) || finiteAsDouble(token);
    }

    // Any value, checked for syntax only. Nested containers are followed on a stack of their
    // own, not by recursion: the text may nest as deep as it likes.
    bool skipValue() {
        std::vector<char16_t> open;
        for (;;) {
            skipSpace();
            if (_position == _end) {
                return false;
            }
            const char16_t unit = *_position;
            bool complete = true;
            if (unit == u'{' || unit == u'[') {
                ++_position;
                const char16_t close = unit == u'{' ? u'}' : u']';
                if (at(close)) {
                    ++_position;
                } else {
                    open.push_back(close);
                    complete = false;
                    if (close == u'}' && (!at(u'"') || !readString(nullptr) || !take(u':'))) {
                        return false;
                    }
                }
            } else if (unit == u'"') {
                if (!readString(nullptr)) {
                    return false;
                }
            } else if (unit == u't' || unit == u'f' || unit == u'n') {
                if (!readLiteral(unit == u't' ? u"true" : unit == u'f' ? u"false" : u"null")) {
                    return false;
                }
            } else {
                NumberToken token;
                if (!readAnyNumber(token)) {
                    return false;
                }
            }
            if (!complete) {
                continue;
            }
            // After a value: close what it completes, or go on to the next element.
            for (;;) {
                if (open.empty()) {
                    return true;
                }
                if (take(u',')) {
                    if (open.back() == u'}' && (!at(u'"') || !readString(nullptr) || !take(u':'))) {
                        return false;
                    }
                    break;
                }
                if (!take(open.back())) {
                    return false;
                }
                open.pop_back();
            }
        }
    }

    bool readIndex(int& index, Seen& seen) {
        skipSpace();
        if (_position == _end) {
            return false;
        }
        if (*_position == u'n') {
            seen = Seen::absent;
            return readLiteral(u"null");
        }
        if (*_position != u'-' && (*_position < u'0' || *_position > u'9')) {
            seen = Seen::invalid;
            return skipValue();
        }
        NumberToken token;
        if (!readAnyNumber(token)) {
            return false;
        }
        const std::optional<qint64> value = token.isInteger ? integerValue(token) : std::nullopt;
        if (value && *value >= std::numeric_limits<int>::min() &&
            *value <= std::numeric_limits<int>::max()) {
            index = static_cast<int>(*value);
            seen = Seen::valid;
        } else {
            seen = Seen::invalid;
        }
        return true;
    }

    bool readRecords(PracticeRecordMap& records, Seen& seen) {
        skipSpace();
        if (_position != _end && *_position == u'n') {
            seen = Seen::absent;
            return readLiteral(u"null");
        }
        if (_position == _end || *_position != u'{') {
            seen = Seen::invalid;
            return skipValue();
        }
        ++_position;
        // A repeated id keeps its first place and takes its last value, which alone decides
        // whether the record is readable.
        PracticeRecordMap read;
        // Every record the session's writer writes names "isCorrect" once.
        read.reserve(QStringView(_position, _end).count(u"\"isCorrect\""));
        QSet<QString> unreadable;
        const bool wellFormed = readMembersById([&](const QString& id) {
            std::optional<QuestionAnswerRecord> record;
            if (!readRecord(record)) {
                return false;
            }
            if (record) {
                read.insert(id, std::move(*record));
                if (!unreadable.isEmpty()) {
                    unreadable.remove(id);
                }
            } else {
                if (!read.contains(id)) {
                    read.insert(id, QuestionAnswerRecord(false, {}));
                }
                unreadable.insert(id);
            }
            return true;
        });
        if (!wellFormed) {
            return false;
        }
        seen = unreadable.isEmpty() ? Seen::valid : Seen::invalid;
        records = std::move(read);
        return true;
    }

    // Like readMembers, but each name is decoded in full and handed over as the member's id.
    template <class Member> bool readMembersById(Member member) {
        if (at(u'}')) {
            ++_position;
            return true;
        }
        for (;;) {
            QString id;
            if (!at(u'"') || !readOwnString(id) || !take(u':') || !member(id)) {
                return false;
            }
            if (take(u',')) {
                continue;
            }
            return take(u'}');
        }
    }

    // One record's value; `record` stays empty when the value is no readable record.
    bool readRecord(std::optional<QuestionAnswerRecord>& record) {
        skipSpace();
        if (_position == _end || *_position != u'{') {
            return skipValue();
        }
        ++_position;
        bool isCorrect = false;
        Seen correctSeen = Seen::absent;
        QStringList keys;
        Seen keysSeen = Seen::absent;
        const bool wellFormed = readMembers(u'}', [&](Key key) {
            if (key == Key::isCorrect) {
                return readBoolean(isCorrect, correctSeen);
            }
            if (key == Key::selectedKeys) {
                return readKeys(keys, keysSeen);
            }
            return skipValue();
        });
        if (!wellFormed) {
            return false;
        }
        if (correctSeen == Seen::valid && keysSeen == Seen::valid) {
            record.emplace(isCorrect, std::move(keys));
        }
        return true;
    }

    bool readBoolean(bool& value, Seen& seen) {
        skipSpace();
        if (_position != _end && (*_position == u't' || *_position == u'f')) {
            value = *_position == u't';
            seen = Seen::valid;
            return readLiteral(value ? u"true" : u"false");
        }
        seen = _position != _end && *_position == u'n' ? Seen::absent : Seen::invalid;
        return skipValue();
    }

    bool readKeys(QStringList& keys, Seen& seen) {
        skipSpace();
        if (_position == _end || *_position != u'[') {
            seen = _position != _end && *_position == u'n' ? Seen::absent : Seen::invalid;
            return skipValue();
        }
        ++_position;
        keys.clear();
        seen = Seen::valid;
        if (at(u']')) {
            ++_position;
            return true;
        }
        for (;;) {
            if (at(u'"')) {
                QStringView key;
                if (!readStringView(key)) {
                    return false;
                }
                keys.append(keyText(key));
            } else {
                seen = Seen::invalid;
                if (!skipValue()) {
                    return false;
                }
            }
            if (take(u',')) {
                continue;
            }
            return take(u']');
        }
    }

    const char16_t* _position;
    const char16_t* _end;
    QString _scratch;
};

} // namespace

std::optional<PracticeSessionData> readPracticeSessionText(QStringView text) {
    return SessionTextReader(text).read();
}

} // namespace veyra
