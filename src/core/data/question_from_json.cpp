/*
 * Turns raw server objects into Question values and into the keys by which duplicates are found.
 * Both paths read an object through QuestionMembers, which scans it once and then answers lookups
 * by slot. Parsing settles the type, the stem, the options and the correct positions in that
 * order, and gives nothing as soon as one is lacking. Keys prefer a raw id to the stem text; a key
 * rebuilt from a finished Question undoes the id format of idOf, so that it can equal the key of
 * the raw object. Several text buffers are kept per thread, and a view into one lasts only until
 * its next use.
 */
#include "data/question_from_json.h"

#include "data/ecma_text.h"
#include "data/question_options.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace veyra {

namespace {

bool isJsonInteger(const Json& value) {
    return value.is_number_integer();
}

// Server numbers count from 1 and the enumeration from 0, so 3 becomes the enumerator with value
// 2. The numeric values of QuestionType are therefore part of the server format and can't be
// reordered freely. Numbers outside 1 to 4 give nothing.
std::optional<QuestionType> questionTypeFromInteger(const Json& value) {
    const auto number = lenientInt(&value);
    if (!number || *number < 1 || *number > 4) {
        return std::nullopt;
    }
    return static_cast<QuestionType>(*number - 1);
}

bool isOneOf(QStringView text, std::initializer_list<QStringView> words) {
    for (QStringView word : words) {
        if (text == word) {
            return true;
        }
    }
    return false;
}

// Expects lower-cased text. The words are compared whole, while the Chinese terms may stand
// anywhere in the text. A text with both 多选 and 不定, such as 不定项多选, is kept out of the multiple
// branch and becomes indefinite.
std::optional<QuestionType> questionTypeFromText(QStringView s) {
    if (isOneOf(s, {u"single", u"radio", u"1"}) || s.contains(u"单选")) {
        return QuestionType::single;
    }
    if (isOneOf(s, {u"multiple", u"multi", u"multi_choice", u"multiple_choice"}) ||
        (s.contains(u"多选") && !s.contains(u"不定"))) {
        return QuestionType::multiple;
    }
    if (isOneOf(s, {u"indefinite", u"indefinite_choice"}) || s.contains(u"不定")) {
        return QuestionType::indefinite;
    }
    if (isOneOf(s, {u"judgment", u"judge", u"true_false", u"boolean"}) || s.contains(u"判断")) {
        return QuestionType::judge;
    }
    return std::nullopt;
}

// Reals are truncated first, so 1.9 counts as 1. Integers outside 0 to 2 are turned into 0, which
// stands for no subject; a NaN equals neither 1 nor 2 and gives nothing too.
std::optional<TrainingSubject> subjectFromNumber(const Json& value) {
    double truncated = 0;
    if (value.is_number_float()) {
        truncated = std::trunc(value.get<double>());
    } else if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        truncated = number <= 2 ? static_cast<double>(number) : 0;
    } else {
        const auto number = value.get<std::int64_t>();
        truncated = number >= 0 && number <= 2 ? static_cast<double>(number) : 0;
    }
    if (truncated == 1) {
        return TrainingSubject::legal;
    }
    if (truncated == 2) {
        return TrainingSubject::professional;
    }
    return std::nullopt;
}

QString numberedDedupeKey(TrainingSubject subject, QStringView kind, QStringView rest) {
    const QString name = trainingSubjectName(subject);
    QString key;
    key.reserve(name.size() + kind.size() + rest.size());
    key.append(name).append(kind).append(rest);
    return key;
}

QStringView kindMarker(QuestionDedupeKey::Kind kind) {
    switch (kind) {
    case QuestionDedupeKey::Kind::id:
        return u"|id|";
    case QuestionDedupeKey::Kind::text:
        return u"|text|";
    case QuestionDedupeKey::Kind::object:
        return u"|obj|";
    case QuestionDedupeKey::Kind::whole:
        break;
    }
    return {};
}

// A key given as a whole text (a question id) that reads as a subject name, a marker and a rest
// is that key in parts, so that it stays equal to the very same text built from parts.
QuestionDedupeKey wholeDedupeKey(const QString& text) {
    using Kind = QuestionDedupeKey::Kind;
    // The text must begin with the subject's name and go straight on with a marker; a name alone
    // is not enough and leaves the text a whole key.
    for (const TrainingSubject subject : {TrainingSubject::legal, TrainingSubject::professional}) {
        const QString name = trainingSubjectName(subject);
        if (!text.startsWith(name)) {
            continue;
        }
        const QStringView rest = QStringView(text).sliced(name.size());
        for (const Kind kind : {Kind::id, Kind::text, Kind::object}) {
            if (rest.startsWith(kindMarker(kind))) {
                // The text is handed over uncut, with the offset at which the rest begins: the
                // length of the name plus that of the marker, which is 4 for "|id|".
                return {subject, kind, text, name.size() + kindMarker(kind).size()};
            }
        }
    }
    // The subject is only a filler here: neither toText nor QuestionDedupeKeySet::_holds looks at
    // it for a whole key.
    return {TrainingSubject::legal, Kind::whole, text};
}

// Scope "bank" with raw id "42" gives "bank_42"; without a raw id, number 7 gives "bank_n7".
// questionDedupeKeyPartsFromQuestion depends on the underscore and on the "n", so the two must
// change together.
QString idOf(const std::optional<QString>& rawId, const QString& scopeId, int number) {
    // Built in place: every question of a bank keeps one.
    if (rawId) {
        QString id;
        id.reserve(scopeId.size() + 1 + rawId->size());
        id.append(scopeId).append(u'_').append(*rawId);
        return id;
    }
    return scopeId + QStringLiteral("_n") + QString::number(number);
}

// The object's own address serves as its identity, so two objects alive at the same time get
// different tokens even when their contents are equal. A copy of the object gets another token.
QString rawObjectToken(const Json& raw) {
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(&raw), 16);
}

} // namespace

std::optional<QString> apiQuestionRawId(const Json& raw) {
    return apiQuestionRawId(QuestionMembers(raw));
}

// A null member is passed over, so an object with a null "id" and a "pk" of 5 has the raw id "5".
// An empty string is present and does count as an id.
std::optional<QString> apiQuestionRawId(const QuestionMembers& members) {
    if (const Json* value = members.firstPresent({"id", "question_id", "pk"})) {
        return jsonTextForm(*value);
    }
    return std::nullopt;
}

QString _parseId(const Json& raw, const QString& scopeId, int number) {
    return idOf(apiQuestionRawId(raw), scopeId, number);
}

namespace {

// The trimmed text of the first of `keys` whose value is present and not blank as text, read
// into `buffer`.
std::optional<QStringView> firstNonEmptyText(const QuestionMembers& members,
                                             std::initializer_list<QuestionMemberName> keys,
                                             QString& buffer) {
    // Each turn overwrites the buffer, and the returned view points into it, so the caller must
    // leave the buffer alone while it uses the text. A blank value does not end the search; the
    // next key is tried.
    for (const QuestionMemberName key : keys) {
        const Json* value = members.member(key);
        if (value == nullptr) {
            continue;
        }
        const QStringView text = trimmedTextView(jsonTextInto(*value, buffer));
        if (!text.isEmpty()) {
            return text;
        }
    }
    return std::nullopt;
}

std::optional<QString> firstNonEmptyString(const QuestionMembers& members,
                                           std::initializer_list<QuestionMemberName> keys) {
    QString buffer;
    const std::optional<QStringView> text = firstNonEmptyText(members, keys, buffer);
    return text ? std::optional(text->toString()) : std::nullopt;
}

} // namespace

// Takes text already trimmed and lower-cased. "1" is matched only as the whole text, so "12" does
// not name a subject.
bool _isLegalSubjectText(QStringView text) {
    return isOneOf(text,
                   {u"1", u"legal", u"law", u"legal_knowledge", u"legal_knowledge_questions"}) ||
           text.contains(u"legal") || text.contains(u"law") || text.contains(u"法规") ||
           text.contains(u"法律");
}

bool _isProfessionalSubjectText(QStringView text) {
    return isOneOf(text, {u"2", u"professional", u"pro"}) || text.contains(u"professional") ||
           text.contains(u"专业") || text.contains(u"能力");
}

std::optional<TrainingSubject> _inferSubjectFromValue(const Json* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    // Without this branch true would be read as the text "true", which names no subject.
    if (value->is_boolean()) {
        return value->get<bool>() ? std::optional(TrainingSubject::legal) : std::nullopt;
    }
    if (value->is_number()) {
        return subjectFromNumber(*value);
    }
    // Read into a buffer of the thread's own: every raw question is asked for its subject.
    thread_local QString buffer;
    const QStringView text = trimmedTextView(jsonLowerCasedTextInto(*value, buffer));
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // The legal test goes first and so decides texts that fit both: 法律专业 contains 法律 and 专业 and is
    // taken as legal.
    if (_isLegalSubjectText(text)) {
        return TrainingSubject::legal;
    }
    if (_isProfessionalSubjectText(text)) {
        return TrainingSubject::professional;
    }
    return std::nullopt;
}

// Lets parseQuestionType tell the two uses of a category apart: 1 names the legal subject and is
// not read as a type, while 3 names no subject and may be one.
bool _looksLikeSubjectCategory(const Json* value) {
    return _inferSubjectFromValue(value).has_value();
}

// Notes the position of each known member in one pass, so later lookups need no key comparison.
// Only a pointer to the object is kept: it must outlive this value, and adding or removing members
// would make the noted positions wrong. A raw value that is not an object has all its members
// absent.
QuestionMembers::QuestionMembers(const Json& raw) : _raw(&raw) {
    _places.fill(absent);
    if (!raw.is_object()) {
        return;
    }
    // As find() does, the first member of a name counts, even when it holds null.
    std::bitset<knownCount> seen;
    const Json::object_t& members = raw.get_ref<const Json::object_t&>();
    for (std::size_t place = 0; place < members.size(); ++place) {
        const auto& [key, value] = *(members.begin() + static_cast<std::ptrdiff_t>(place));
        const int slot = questionMemberSlot(key);
        if (slot < 0 || seen.test(static_cast<std::size_t>(slot))) {
            continue;
        }
        // The name is marked before the null test; otherwise a second member of the same name
        // would replace a first one that holds null.
        seen.set(static_cast<std::size_t>(slot));
        if (value.is_null()) {
            continue;
        }
        // A position has to fit a signed char: 127 is stored as it is, while 128 becomes farAway
        // and is searched for by key when asked for.
        _places[static_cast<std::size_t>(slot)] =
            place <= static_cast<std::size_t>(std::numeric_limits<signed char>::max())
                ? static_cast<signed char>(place)
                : farAway;
    }
}

// Stored positions are never negative, so the sign alone tells them from the two markers, absent
// and farAway, which must both stay negative.
const Json* QuestionMembers::at(std::size_t slot) const {
    const signed char place = _places[slot];
    if (place >= 0) {
        return &(_raw->get_ref<const Json::object_t&>().begin() + place)->second;
    }
    return place == absent ? nullptr : jsonMember(*_raw, questionMemberKeys[slot]);
}

const Json* QuestionMembers::firstPresent(std::initializer_list<QuestionMemberName> names) const {
    for (const QuestionMemberName name : names) {
        if (const Json* value = member(name)) {
            return value;
        }
    }
    return nullptr;
}

std::optional<TrainingSubject> inferQuestionSubject(const Json& raw) {
    return inferQuestionSubject(QuestionMembers(raw));
}

// Depends on the order of the slots: those below subjectKeyCount hold values that may name a
// subject, and those from there up to subjectMemberCount are flags that mean legal when truthy. An
// unrecognised value does not stop the search, and the flags are read only after every value has
// failed to name a subject.
std::optional<TrainingSubject> inferQuestionSubject(const QuestionMembers& members) {
    for (std::size_t slot = 0; slot < subjectKeyCount; ++slot) {
        if (const auto subject = _inferSubjectFromValue(members.at(slot))) {
            return subject;
        }
    }
    for (std::size_t slot = subjectKeyCount; slot < subjectMemberCount; ++slot) {
        if (isTruthy(members.at(slot))) {
            return TrainingSubject::legal;
        }
    }
    return std::nullopt;
}

namespace {

// A format of "judgment" or "judge" overrides any explicit type. The type members come next, then
// the category, and last a format of "choice", which means single only when nothing else is there
// to read. A type member with an unknown value gives nothing instead of falling back to the
// category.
std::optional<QuestionType> parseQuestionType(const QuestionMembers& members) {
    const Json* format = members.member("options_format");
    // The view formatText is needed again after the category check, which is why that check and
    // the type text below use other buffers.
    thread_local QString formatBuffer;
    const QStringView formatText =
        format ? jsonLowerCasedTextInto(*format, formatBuffer) : QStringView();
    if (formatText == u"judgment" || formatText == u"judge") {
        return QuestionType::judge;
    }
    const Json* value = members.firstPresent({"question_type", "type", "q_type"});
    if (value == nullptr) {
        // A category that names a subject says nothing about the type.
        const Json* category = members.member("category");
        if (category != nullptr && !_looksLikeSubjectCategory(category)) {
            value = category;
        }
    }
    if (value == nullptr) {
        return formatText == u"choice" ? std::optional(QuestionType::single) : std::nullopt;
    }
    // Only true integers go by number. A real such as 2.0 is read as the text "2.0", which matches
    // no type.
    if (isJsonInteger(*value)) {
        return questionTypeFromInteger(*value);
    }
    thread_local QString typeBuffer;
    return questionTypeFromText(jsonLowerCasedTextInto(*value, typeBuffer));
}

} // namespace

std::optional<QuestionType> _parseQuestionType(const Json& raw) {
    return parseQuestionType(QuestionMembers(raw));
}

std::optional<Question> _parseOne(const Json& raw, int number, const QString& scopeId,
                                  TrainingSubject subject) {
    return parseOneWithRawId(raw, apiQuestionRawId(raw), number, scopeId, subject);
}

std::optional<Question> parseOneWithRawId(const Json& raw, const std::optional<QString>& rawId,
                                          int number, const QString& scopeId,
                                          TrainingSubject subject) {
    return parseOneWithRawId(QuestionMembers(raw), rawId, number, scopeId, subject);
}

// A question's texts are read into buffers of the thread's own and copied once, into the
// question: a bank parses many questions on one thread.
std::optional<Question> parseOneWithRawId(const QuestionMembers& members,
                                          const std::optional<QString>& rawId, int number,
                                          const QString& scopeId, TrainingSubject subject) {
    // The order is fixed by what each step needs: the options are read according to the type, and
    // the correct positions according to both.
    const auto type = parseQuestionType(members);
    if (!type) {
        return std::nullopt;
    }
    thread_local QString stemBuffer;
    const std::optional<QStringView> stem =
        firstNonEmptyText(members,
                          {"question_text", "content", "title", "stem", "question",
                           "question_content", "question_title"},
                          stemBuffer);
    if (!stem) {
        return std::nullopt;
    }
    thread_local OptionLines options;
    readOptionLines(members, *type, options);
    if (options.isEmpty()) {
        return std::nullopt;
    }
    thread_local OptionPositions correct;
    readCorrectPositions(members, options, *type, correct);
    if (correct.isEmpty()) {
        return std::nullopt;
    }
    // The stem's view is still in use until the question is built, so the explanation can't share
    // its buffer. The fallback is a literal, which lives as long as the program.
    thread_local QString explanationBuffer;
    const QStringView explanation =
        firstNonEmptyText(members,
                          {"explanation", "analysis", "resolve", "answer_analysis", "parsing"},
                          explanationBuffer)
            .value_or(u"暂无解析");
    // The positions are indexes into the options, so the correct texts are taken from the option
    // texts themselves and match them exactly. Positions 0 and 2 pick the first and third option.
    const Question::TextArray optionTexts = options.views();
    Question::TextArray correctTexts;
    for (const qsizetype position : correct) {
        correctTexts.append(optionTexts[position]);
    }
    // "level" is consulted only when "difficulty" is missing or null. A difficulty that is present
    // but unreadable gives the default 1, whatever "level" holds.
    const Json* difficulty = members.member("difficulty");
    if (difficulty == nullptr) {
        difficulty = members.member("level");
    }
    return Question(idOf(rawId, scopeId, number), subject, *type, scopeId, number, *stem,
                    optionTexts, correctTexts, explanation, lenientInt(difficulty).value_or(1),
                    lenientInt(members.member("personal_attempts")).value_or(0),
                    lenientReal(members.member("personal_correct_rate")).value_or(0),
                    lenientInt(members.member("global_attempts")).value_or(0),
                    lenientReal(members.member("global_correct_rate")).value_or(0));
}

// Elements that are not objects or can't be parsed are left out without using up a number:
// starting at 1, three elements of which the second fails become questions 1 and 2. The default
// subject applies only where the element itself names none.
QList<Question> parseQuestionsFromApiList(const Json& rawList, const QString& scopeId,
                                          int startNumber, TrainingSubject defaultSubject) {
    QList<Question> questions;
    if (!rawList.is_array()) {
        return questions;
    }
    questions.reserve(static_cast<qsizetype>(rawList.size()));
    int number = startNumber;
    for (const Json& raw : rawList) {
        if (!raw.is_object()) {
            continue;
        }
        const TrainingSubject subject = inferQuestionSubject(raw).value_or(defaultSubject);
        if (auto question = _parseOne(raw, number, scopeId, subject)) {
            questions.append(std::move(*question));
            ++number;
        }
    }
    return questions;
}

QString questionDedupeKey(const Json& raw, TrainingSubject subject) {
    return questionDedupeKeyWithRawId(raw, apiQuestionRawId(raw), subject);
}

QString questionDedupeKeyWithRawId(const Json& raw, const std::optional<QString>& rawId,
                                   TrainingSubject subject) {
    return questionDedupeKeyPartsWithRawId(QuestionMembers(raw), rawId, subject).toText();
}

QString questionDedupeKeyFromQuestion(const Question& question) {
    return questionDedupeKeyPartsFromQuestion(question).toText();
}

// Rebuilds the single-text form of a key from its parts. A whole key already is that text and gets
// neither subject name nor marker.
QString QuestionDedupeKey::toText() const {
    if (_kind == Kind::whole) {
        return text().toString();
    }
    return numberedDedupeKey(_subject, kindMarker(_kind), text());
}

// An id decides alone, so two objects with the same id and subject get equal keys even when their
// stems differ. The stem is trimmed, as it is when the key is made from a Question, so that both
// sides agree. An object with neither is equal only to itself.
QuestionDedupeKey questionDedupeKeyPartsWithRawId(const QuestionMembers& members,
                                                  const std::optional<QString>& rawId,
                                                  TrainingSubject subject) {
    using Kind = QuestionDedupeKey::Kind;
    if (rawId) {
        return {subject, Kind::id, *rawId};
    }
    if (auto text = firstNonEmptyString(
            members, {"question_text", "content", "title", "stem", "question"})) {
        return {subject, Kind::text, std::move(*text)};
    }
    return {subject, Kind::object, rawObjectToken(members.raw())};
}

// Recovers the raw id from the question's id. With scope "bank", the id "bank_42" has its rest at
// offset 5 and gives the id key "42", equal to that of a raw object with id 42 and the same
// subject. An id such as "bank_n7" carries only a running number, so the stem is used instead.
QuestionDedupeKey questionDedupeKeyPartsFromQuestion(const Question& question) {
    using Kind = QuestionDedupeKey::Kind;
    const QString& scope = question.scopeId();
    const QString& id = question.id();
    const qsizetype from = scope.size() + 1;
    // The size is tested first because the later tests read the characters at scope.size() and at
    // from, which must exist.
    if (id.size() > from && id.startsWith(scope) && id.at(scope.size()) == u'_' &&
        id.at(from) != u'n') {
        return {question.subject(), Kind::id, id, from};
    }
    QString stem = trimmedText(question.stem());
    if (!stem.isEmpty()) {
        return {question.subject(), Kind::text, std::move(stem)};
    }
    // Reached only with a blank stem; the id then stands for the question, split into parts if it
    // has the form of a key.
    return wholeDedupeKey(id);
}

} // namespace veyra
