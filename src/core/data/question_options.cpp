#include "data/question_options.h"

#include "data/ecma_text.h"
#include "data/question_from_json.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace veyra {

namespace {

// The patterns of option lines are tiny and hot (every option of every question), so they are
// scanned by hand here rather than by a regular-expression engine. Their reading: a letter is an
// ASCII letter; the delimiters after an option letter are ".", "、", "．" and ":" (not the
// full-width colon); white space is isTextSpace; "any character" excludes the line terminators.

constexpr int positionLetterCount = 26;

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool isOptionDelimiter(QChar c) {
    const char16_t u = c.unicode();
    return u == u'.' || u == u'、' || u == u'．' || u == u':';
}

bool isSpace(QChar c) {
    return isTextSpace(c.unicode());
}

bool isLineTerminator(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

// The one-letter texts "A" to "Z", shared rather than built for every option.
const QString& upperLetterText(int index) {
    static const std::array<QString, positionLetterCount> letters = [] {
        std::array<QString, positionLetterCount> texts;
        for (int i = 0; i < positionLetterCount; ++i) {
            texts[static_cast<size_t>(i)] = QString(QChar(u'A' + i));
        }
        return texts;
    }();
    return letters[static_cast<size_t>(index)];
}

// The upper-cased text of an ASCII letter.
const QString& asciiLetterKey(QChar letter) {
    const char16_t u = letter.unicode();
    return upperLetterText(u >= u'a' ? u - u'a' : u - u'A');
}

const QString& positionLetter(qsizetype position) {
    return upperLetterText(static_cast<int>(position));
}

// ^[A-Za-z][delimiters] (with white space among the delimiters when `spaceDelimits`).
bool startsWithLetterAndDelimiter(QStringView t, bool spaceDelimits) {
    return t.size() >= 2 && isAsciiLetter(t[0]) &&
           (isOptionDelimiter(t[1]) || (spaceDelimits && isSpace(t[1])));
}

qsizetype leadingSpaceCount(QStringView t, qsizetype from = 0) {
    qsizetype i = from;
    while (i < t.size() && isSpace(t[i])) {
        ++i;
    }
    return i - from;
}

// ^([A-Za-z])[.、．:\s]+ : the end of the match, or 0 when it does not match.
qsizetype letterPrefixRunEnd(QStringView t) {
    if (!startsWithLetterAndDelimiter(t, true)) {
        return 0;
    }
    qsizetype end = 2;
    while (end < t.size() && (isOptionDelimiter(t[end]) || isSpace(t[end]))) {
        ++end;
    }
    return end;
}

// ^[A-Za-z][.、．:]\s* : the end of the match, or 0 when it does not match.
qsizetype letterDelimiterEnd(QStringView t) {
    if (!startsWithLetterAndDelimiter(t, false)) {
        return 0;
    }
    return 2 + leadingSpaceCount(t, 2);
}

struct LetterLine {
    QChar letter;
    QStringView text;
};

// ^([A-Za-z])[delimiters]\s*(.+)$ with the delimiters of startsWithLetterAndDelimiter. The
// greedy \s* leaves the text its first character that is not white space; when everything after
// the delimiter is white space, the text is the last character alone, unless that ends a line.
std::optional<LetterLine> matchLetterLine(QStringView t, bool spaceDelimits) {
    if (!startsWithLetterAndDelimiter(t, spaceDelimits)) {
        return std::nullopt;
    }
    const QStringView rest = t.sliced(2);
    const qsizetype spaces = leadingSpaceCount(rest);
    QStringView text;
    if (spaces < rest.size()) {
        text = rest.sliced(spaces);
    } else if (!rest.isEmpty()) {
        text = rest.last(1);
    } else {
        return std::nullopt;
    }
    for (QChar c : text) {
        if (isLineTerminator(c)) {
            return std::nullopt;
        }
    }
    return LetterLine{t[0], text};
}

// Views of the pieces of one text; a handful stay off the heap.
using TextViews = QVarLengthArray<QStringView, 16>;

// Splits at runs of the separator characters; blank pieces are dropped and kept pieces trimmed.
template <typename IsSeparator> TextViews splitTrimmed(QStringView t, IsSeparator isSeparator) {
    TextViews pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= t.size(); ++i) {
        if (i == t.size() || isSeparator(t[i])) {
            const QStringView piece = trimmedTextView(t.sliced(start, i - start));
            if (!piece.isEmpty()) {
                pieces.append(piece);
            }
            start = i + 1;
        }
    }
    return pieces;
}

// Splits before every inline option letter: at each run of white space that is followed by a
// letter and a delimiter (\s+(?=[A-Za-z][.、．:])). Empty when there is no such run.
TextViews splitInlineOptions(QStringView t) {
    TextViews pieces;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < t.size()) {
        if (!isSpace(t[i])) {
            ++i;
            continue;
        }
        const qsizetype runEnd = i + leadingSpaceCount(t, i);
        if (startsWithLetterAndDelimiter(t.sliced(runEnd), false)) {
            pieces.append(t.sliced(start, i - start));
            start = runEnd;
        }
        i = runEnd;
    }
    if (pieces.isEmpty()) {
        return pieces;
    }
    pieces.append(t.sliced(start));
    TextViews kept;
    for (QStringView piece : pieces) {
        const QStringView trimmed = trimmedTextView(piece);
        if (!trimmed.isEmpty()) {
            kept.append(trimmed);
        }
    }
    return kept;
}

bool containsSpace(QStringView t) {
    for (QChar c : t) {
        if (isSpace(c)) {
            return true;
        }
    }
    return false;
}

// _OptionItem as views: labels are the shared letter texts, texts lie in the text they were
// read from.
struct OptionItemView {
    QStringView label;
    QStringView text;
};
using OptionItemViews = QVarLengthArray<OptionItemView, 16>;

OptionItemViews labelledByPosition(const TextViews& pieces) {
    OptionItemViews items;
    const qsizetype count = std::min<qsizetype>(pieces.size(), positionLetterCount);
    for (qsizetype i = 0; i < count; ++i) {
        items.append({positionLetter(i), pieces[i]});
    }
    return items;
}

OptionItemViews inlineOptionItems(const TextViews& pieces) {
    OptionItemViews items;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (const auto match = matchLetterLine(pieces[i], false)) {
            items.append({asciiLetterKey(match->letter), trimmedTextView(match->text)});
        } else if (i < positionLetterCount) {
            items.append({positionLetter(i), pieces[i]});
        }
    }
    return items;
}

OptionItemViews singleLineOptionItems(QStringView t) {
    const TextViews inlinePieces = splitInlineOptions(t);
    if (!inlinePieces.isEmpty()) {
        return inlineOptionItems(inlinePieces);
    }
    if (containsSpace(t) && !startsWithLetterAndDelimiter(t, true)) {
        return labelledByPosition(splitTrimmed(t, isSpace));
    }
    return labelledByPosition({t});
}

OptionItemViews fallbackOptionItems(QStringView text, QStringView typeText) {
    const QStringView t = trimmedTextView(text);
    if (t.isEmpty()) {
        return {};
    }
    const TextViews lines = splitTrimmed(t, [](QChar c) { return c == u'\r' || c == u'\n'; });
    if (typeText == u"judgment" || typeText == u"judge") {
        return labelledByPosition(lines);
    }
    if (lines.size() >= 2) {
        TextViews stripped;
        for (QStringView line : lines) {
            const auto match = matchLetterLine(line, true);
            stripped.append(match ? trimmedTextView(match->text) : line);
        }
        return labelledByPosition(stripped);
    }
    return singleLineOptionItems(lines.front());
}

void appendFormattedItems(const OptionItemViews& items, bool keepEmpty, OptionLines& lines) {
    for (const OptionItemView& item : items) {
        lines.appendFormatted(item.label, item.text, keepEmpty);
    }
}

// The text of a JSON string that is not blank, decoded once into `buffer`.
std::optional<QStringView> nonBlankStringText(const Json* value, QString& buffer) {
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    const QStringView text = jsonTextInto(*value, buffer);
    if (isBlankText(text)) {
        return std::nullopt;
    }
    return text;
}

bool isNonBlankString(const Json* value) {
    if (value == nullptr || !value->is_string()) {
        return false;
    }
    // Any ASCII character but white space settles it without decoding the text.
    for (const char byte : value->get_ref<const std::string&>()) {
        const auto unit = static_cast<unsigned char>(byte);
        if (unit >= 0x80) {
            return !isBlankText(jsonTextForm(*value));
        }
        if (!isTextSpace(unit)) {
            return true;
        }
    }
    return false;
}

// One text entry of a structured list.
void appendStructuredText(QStringView entry, qsizetype position, OptionLines& lines) {
    const QStringView text = trimmedTextView(entry);
    if (text.isEmpty()) {
        return;
    }
    if (const auto match = matchLetterLine(text, true)) {
        lines.appendFormatted(QStringView(&match->letter, 1), trimmedTextView(match->text), false);
    } else if (position < positionLetterCount) {
        lines.appendFormatted(positionLetter(position), text, false);
    } else {
        lines.append(text);
    }
}

// The option texts are read into buffers of the thread's own, as they only go into the line.
void appendStructuredTextEntry(const Json& entry, qsizetype position, OptionLines& lines) {
    thread_local QString buffer;
    appendStructuredText(jsonTextInto(entry, buffer), position, lines);
}

void appendStructuredObjectEntry(const Json& entry, qsizetype position, OptionLines& lines) {
    thread_local QString labelBuffer;
    thread_local QString textBuffer;
    const Json* labelValue = firstPresentMember(entry, {"label", "key", "option"});
    const Json* textValue = firstPresentMember(entry, {"text", "content", "value", "title"});
    QStringView label =
        labelValue ? trimmedTextView(jsonTextInto(*labelValue, labelBuffer)) : QStringView();
    const QStringView text =
        textValue ? trimmedTextView(jsonTextInto(*textValue, textBuffer)) : QStringView();
    QString upperLabel;
    // An ASCII label upper-cases to the same once or twice: the line's formatting does it.
    if (!isAsciiText(label)) {
        upperLabel = label.toString().toUpper();
        label = upperLabel;
    }
    if (label.isEmpty() && position < positionLetterCount) {
        label = positionLetter(position);
    }
    if (label.isEmpty() && text.isEmpty()) {
        return;
    }
    lines.appendFormatted(label, text, true);
}

void appendOptionsFromList(const Json* list, OptionLines& lines) {
    if (list == nullptr || !list->is_array()) {
        return;
    }
    qsizetype position = 0;
    for (const Json& entry : *list) {
        if (entry.is_string()) {
            appendStructuredTextEntry(entry, position, lines);
        } else if (entry.is_object()) {
            appendStructuredObjectEntry(entry, position, lines);
        }
        ++position;
    }
}

// A list given as JSON text is mostly an array of plain strings, which is read without building
// a document. False, with nothing added, for any other value.
bool appendOptionsFromPlainStringArray(const Json* value, OptionLines& lines) {
    if (value == nullptr || !value->is_string()) {
        return false;
    }
    const auto elements = plainJsonStringArray(value->get_ref<const std::string&>());
    if (!elements) {
        return false;
    }
    thread_local QString buffer;
    qsizetype position = 0;
    for (const std::string_view element : *elements) {
        appendStructuredText(utf8TextInto(element, buffer), position++, lines);
    }
    return true;
}

void appendLegacyOptions(const Json& list, OptionLines& lines) {
    if (!list.is_array()) {
        return;
    }
    thread_local QString labelBuffer;
    thread_local QString textBuffer;
    for (const Json& entry : list) {
        if (entry.is_string()) {
            lines.appendFormatted(QStringView(), jsonTextInto(entry, textBuffer), true);
        } else if (entry.is_object()) {
            const Json* label = firstPresentMember(entry, {"label", "key"});
            const Json* text = firstPresentMember(entry, {"text", "content"});
            lines.appendFormatted(label ? jsonTextInto(*label, labelBuffer) : QStringView(),
                                  text ? jsonTextInto(*text, textBuffer) : QStringView(), true);
        }
    }
}

void appendDefaultJudgeOptions(OptionLines& lines) {
    lines.append(u"A. √");
    lines.append(u"B. ×");
}

// The lower-cased text of `question_type`, else `type`, else "single", in `buffer`.
QStringView questionTypeText(const QuestionMembers& members, QString& buffer) {
    if (const Json* value = members.firstPresent({"question_type", "type"})) {
        return jsonLowerCasedTextInto(*value, buffer);
    }
    return u"single";
}

// The key of an option line (questionOptionKey).
QString optionKeyOf(QStringView optionLine) {
    const QStringView t = trimmedTextView(optionLine);
    if (t.isEmpty()) {
        return {};
    }
    if (startsWithLetterAndDelimiter(t, false)) {
        return asciiLetterKey(t[0]);
    }
    if (t.startsWith(u'✓') || t.startsWith(u'√')) {
        return QStringLiteral("✓");
    }
    if (t.startsWith(u'✕') || t.startsWith(u'×')) {
        return QStringLiteral("✕");
    }
    qsizetype end = 0;
    while (end < t.size() && !isSpace(t[end])) {
        ++end;
    }
    QStringView word = t.first(end);
    if (!word.isEmpty() && isOptionDelimiter(word.back())) {
        word.chop(1);
    }
    return word.toString().toUpper();
}

// What one option line offers to answer matching: its key, and its text without its letter.
struct OptionFacts {
    QString key;
    QStringView line;
    QStringView body;
};
using OptionFactsList = QVarLengthArray<OptionFacts, 16>;

OptionFactsList optionFacts(const OptionLines& options) {
    OptionFactsList facts;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QStringView line = options.at(i);
        facts.append(
            {optionKeyOf(line), line, trimmedTextView(line.sliced(letterDelimiterEnd(line)))});
    }
    return facts;
}

OptionLines linesOf(const QStringList& options) {
    OptionLines lines;
    for (const QString& line : options) {
        lines.append(line);
    }
    return lines;
}

// Keys in the order they were first added.
class KeySet {
public:
    void add(const QString& key) {
        if (!contains(key)) {
            _keys.append(key);
        }
    }
    bool contains(const QString& key) const {
        return std::find(_keys.begin(), _keys.end(), key) != _keys.end();
    }
    bool isEmpty() const { return _keys.isEmpty(); }
    QStringList toStringList() const { return QStringList(_keys.begin(), _keys.end()); }

private:
    QVarLengthArray<QString, 16> _keys;
};

bool equalsLowerCased(QStringView s, QStringView lowerWord) {
    // Only texts as long as the word can lower-case to it.
    return s.size() == lowerWord.size() && s.toString().toLower() == lowerWord;
}

bool judgeAnswerIsTrue(QStringView s) {
    return s.contains(u'✓') || s.contains(u'√') || s.contains(u"正确") || s == u"对" ||
           s == u"是" || s == u"1" || equalsLowerCased(s, u"true") || equalsLowerCased(s, u"yes");
}

bool judgeAnswerIsFalse(QStringView s) {
    return s.contains(u'✕') || s.contains(u'×') || s.contains(u"错误") || s == u"错" ||
           s == u"否" || s == u"0" || equalsLowerCased(s, u"false") || equalsLowerCased(s, u"no");
}

// An English true/false word names the true or the false option as a whole; its letters are no
// option letters (the A of "false" would otherwise mark the true option correct as well).
bool isEnglishJudgeWord(QStringView s) {
    return equalsLowerCased(s, u"true") || equalsLowerCased(s, u"yes") ||
           equalsLowerCased(s, u"false") || equalsLowerCased(s, u"no");
}

void addAnswerKeys(QStringView answer, const OptionFactsList& facts, QuestionType type,
                   KeySet& keys) {
    const QStringView s = trimmedTextView(answer);
    bool lettersAreKeys = true;
    if (type == QuestionType::judge) {
        if (judgeAnswerIsTrue(s)) {
            keys.add(QStringLiteral("✓"));
            keys.add(upperLetterText(0));
        }
        if (judgeAnswerIsFalse(s)) {
            keys.add(QStringLiteral("✕"));
            keys.add(upperLetterText(1));
        }
        lettersAreKeys = !isEnglishJudgeWord(s);
    }
    if (lettersAreKeys) {
        for (QChar c : s) {
            if (isAsciiLetter(c)) {
                keys.add(asciiLetterKey(c));
            }
        }
    }
    for (const OptionFacts& option : facts) {
        const QStringView body = option.body;
        if (s == body || s == option.line || (!body.isEmpty() && s.contains(body))) {
            keys.add(option.key);
        }
    }
}

bool isAnswerSeparator(QChar c) {
    return c == u',' || c == u'，' || c == u'、' || isSpace(c);
}

// The label trimmed and upper-cased; the usual one-letter label costs no allocation.
QString upperCasedLabel(QStringView label) {
    const QStringView trimmed = trimmedTextView(label);
    if (trimmed.size() == 1 && isAsciiLetter(trimmed[0])) {
        return asciiLetterKey(trimmed[0]);
    }
    return trimmed.toString().toUpper();
}

// The line _formatOptionLabel gives, appended to `line`.
void appendOptionLine(QString& line, QStringView label, QStringView text) {
    const QString upperLabel = upperCasedLabel(label);
    QStringView t = trimmedTextView(text);
    if (t.isEmpty() && !upperLabel.isEmpty()) {
        line.append(upperLabel).append(u'.');
        return;
    }
    if (t == u"✓" || t == u"√") {
        t = u"√";
    } else if (t == u"✕" || t == u"×") {
        t = u"×";
    }
    if (const qsizetype end = letterPrefixRunEnd(t); end > 0) {
        line.append(asciiLetterKey(t[0]))
            .append(QStringView(u". "))
            .append(trimmedTextView(t.sliced(end)));
        return;
    }
    if (!upperLabel.isEmpty()) {
        line.append(upperLabel).append(QStringView(u". ")).append(t);
        return;
    }
    line.append(t);
}

} // namespace

void OptionLines::clear() {
    _text.resize(0);
    _ends.clear();
}

QStringView OptionLines::at(qsizetype index) const {
    const qsizetype begin = index == 0 ? 0 : _ends[index - 1];
    return QStringView(_text).sliced(begin, _ends[index] - begin);
}

Question::TextArray OptionLines::views() const {
    Question::TextArray lines;
    for (qsizetype i = 0; i < size(); ++i) {
        lines.append(at(i));
    }
    return lines;
}

QStringList OptionLines::toStringList() const {
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) {
        lines.append(at(i).toString());
    }
    return lines;
}

void OptionLines::append(QStringView line) {
    _text.append(line);
    _ends.append(_text.size());
}

void OptionLines::appendFormatted(QStringView label, QStringView text, bool keepEmpty) {
    const qsizetype begin = _text.size();
    appendOptionLine(_text, label, text);
    if (keepEmpty || _text.size() > begin) {
        _ends.append(_text.size());
    }
}

QString _formatOptionLabel(QStringView label, QStringView text) {
    QString line;
    appendOptionLine(line, label, text);
    return line;
}

QString questionOptionKey(const QString& optionLine) {
    return optionKeyOf(optionLine);
}

DecodedJsonList _decodeJsonList(const Json* value) {
    if (value == nullptr) {
        return {};
    }
    if (value->is_array()) {
        return {value, nullptr};
    }
    if (!isNonBlankString(value)) {
        return {};
    }
    auto parsed = std::make_shared<Json>(
        parseJson(value->get_ref<const std::string&>(), /*allowExceptions=*/false));
    if (!parsed->is_array()) {
        return {};
    }
    const Json* list = parsed.get();
    return {list, std::move(parsed)};
}

QStringList _parseOptionsFromList(const Json* list) {
    OptionLines lines;
    appendOptionsFromList(list, lines);
    return lines.toStringList();
}

QStringList _parseLegacyOptionsList(const Json& list) {
    OptionLines lines;
    appendLegacyOptions(list, lines);
    return lines.toStringList();
}

QList<_OptionItem> _parseOptionsFallback(QStringView text, QStringView typeText) {
    QList<_OptionItem> items;
    for (const OptionItemView& item : fallbackOptionItems(text, typeText)) {
        items.append({item.label.toString(), item.text.toString()});
    }
    return items;
}

QStringList _defaultJudgeOptions() {
    OptionLines lines;
    appendDefaultJudgeOptions(lines);
    return lines.toStringList();
}

QString _questionTypeString(const Json& raw) {
    return _questionTypeString(QuestionMembers(raw));
}

QString _questionTypeString(const QuestionMembers& members) {
    QString buffer;
    return questionTypeText(members, buffer).toString();
}

QStringList _parseOptions(const Json& raw, QuestionType type) {
    return _parseOptions(QuestionMembers(raw), type);
}

QStringList _parseOptions(const QuestionMembers& members, QuestionType type) {
    OptionLines lines;
    readOptionLines(members, type, lines);
    return lines.toStringList();
}

void readOptionLines(const QuestionMembers& members, QuestionType type, OptionLines& lines) {
    lines.clear();
    const Json* list = members.member("options_list");
    if (!appendOptionsFromPlainStringArray(list, lines)) {
        const DecodedJsonList structured = _decodeJsonList(list);
        appendOptionsFromList(structured.list, lines);
    }
    if (!lines.isEmpty()) {
        return;
    }
    thread_local QString typeBuffer;
    thread_local QString formatBuffer;
    thread_local QString freeTextBuffer;
    const QStringView typeText = questionTypeText(members, typeBuffer);
    const Json* format = members.member("options_format");
    const bool judge =
        (format != nullptr && jsonLowerCasedTextInto(*format, formatBuffer) == u"judgment") ||
        type == QuestionType::judge || typeText == u"judgment";
    if (const auto freeText = nonBlankStringText(members.member("options_text"), freeTextBuffer)) {
        appendFormattedItems(
            fallbackOptionItems(*freeText, judge ? QStringView(u"judgment") : typeText), false,
            lines);
        return;
    }
    const Json* legacy = members.firstPresent({"options", "choices"});
    if (const auto legacyText = nonBlankStringText(legacy, freeTextBuffer)) {
        appendFormattedItems(fallbackOptionItems(*legacyText, typeText), true, lines);
        return;
    }
    if (legacy != nullptr && legacy->is_array() && !legacy->empty()) {
        appendLegacyOptions(*legacy, lines);
        return;
    }
    if (judge) {
        appendDefaultJudgeOptions(lines);
    }
}

QStringList _answerToOptionKeys(QStringView answer, const QStringList& options, QuestionType type) {
    KeySet keys;
    addAnswerKeys(answer, optionFacts(linesOf(options)), type, keys);
    return keys.toStringList();
}

QStringList _parseCorrectAnswers(const Json& raw, const QStringList& options, QuestionType type) {
    return _parseCorrectAnswers(QuestionMembers(raw), options, type);
}

QStringList _parseCorrectAnswers(const QuestionMembers& members, const QStringList& options,
                                 QuestionType type) {
    OptionPositions positions;
    readCorrectPositions(members, linesOf(options), type, positions);
    QStringList correct;
    for (const qsizetype position : positions) {
        correct.append(options.at(position));
    }
    return correct;
}

void readCorrectPositions(const QuestionMembers& members, const OptionLines& options,
                          QuestionType type, OptionPositions& positions) {
    positions.clear();
    const Json* answer = members.firstPresent({"correct_answer", "correct_answers", "answer",
                                               "answers", "standard_answer", "right_answer"});
    if (answer == nullptr) {
        return;
    }
    const OptionFactsList facts = optionFacts(options);
    KeySet keys;
    // The answer's texts are only matched, so they are read into buffers of the thread's own.
    thread_local QString answerBuffer;
    if (answer->is_array()) {
        for (const Json& element : *answer) {
            addAnswerKeys(jsonTextInto(element, answerBuffer), facts, type, keys);
        }
    } else {
        const QStringView whole = trimmedTextView(jsonTextInto(*answer, answerBuffer));
        if (whole.contains(u',') || whole.contains(u'，') || whole.contains(u'、')) {
            for (QStringView piece : splitTrimmed(whole, isAnswerSeparator)) {
                addAnswerKeys(piece, facts, type, keys);
            }
        }
        addAnswerKeys(whole, facts, type, keys);
    }
    if (keys.isEmpty()) {
        return;
    }
    for (qsizetype i = 0; i < facts.size(); ++i) {
        if (keys.contains(facts[i].key)) {
            positions.append(i);
        }
    }
    if (!positions.isEmpty()) {
        return;
    }
    // The answer may give the position of the correct option instead (1 for the first).
    const auto position = parseIntText(jsonTextForm(*answer));
    if (position && *position >= 1 && *position <= options.size()) {
        positions.append(static_cast<qsizetype>(*position - 1));
    }
}

} // namespace veyra
