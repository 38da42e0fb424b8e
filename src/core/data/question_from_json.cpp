#include "data/question_from_json.h"

#include "data/ecma_text.h"
#include "data/question_options.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

namespace veyra {

namespace {

constexpr std::array<std::string_view, 17> subjectKeys = {"subject",
                                                          "question_subject",
                                                          "knowledge_type",
                                                          "category_type",
                                                          "category",
                                                          "question_category",
                                                          "knowledge_category",
                                                          "module",
                                                          "module_type",
                                                          "question_module",
                                                          "exam_subject",
                                                          "subject_type",
                                                          "question_belong",
                                                          "belong",
                                                          "belong_type",
                                                          "knowledge_type_name",
                                                          "type_name"};

constexpr std::array<std::string_view, 4> legalFlagKeys = {"is_legal", "is_legal_knowledge",
                                                           "legal_knowledge", "is_law"};

bool isJsonInteger(const Json& value) {
    return value.is_number_integer();
}

std::optional<QuestionType> questionTypeFromInteger(const Json& value) {
    const auto number = lenientInt(&value);
    if (!number || *number < 1 || *number > 4) {
        return std::nullopt;
    }
    return static_cast<QuestionType>(*number - 1);
}

bool isOneOf(const QString& text, std::initializer_list<QStringView> words) {
    for (QStringView word : words) {
        if (text == word) {
            return true;
        }
    }
    return false;
}

std::optional<QuestionType> questionTypeFromText(const QString& s) {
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

QString idOf(const std::optional<QString>& rawId, const QString& scopeId, int number) {
    if (rawId) {
        return scopeId + u'_' + *rawId;
    }
    return scopeId + QStringLiteral("_n") + QString::number(number);
}

QString rawObjectToken(const Json& raw) {
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(&raw), 16);
}

} // namespace

std::optional<QString> apiQuestionRawId(const Json& raw) {
    if (const Json* value = firstPresentMember(raw, {"id", "question_id", "pk"})) {
        return jsonTextForm(*value);
    }
    return std::nullopt;
}

QString _parseId(const Json& raw, const QString& scopeId, int number) {
    return idOf(apiQuestionRawId(raw), scopeId, number);
}

std::optional<QString> _firstNonEmptyString(const Json& raw,
                                            std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        const Json* value = jsonMember(raw, key);
        if (value == nullptr) {
            continue;
        }
        QString text = trimmedText(jsonTextForm(*value));
        if (!text.isEmpty()) {
            return text;
        }
    }
    return std::nullopt;
}

bool _isLegalSubjectText(const QString& text) {
    return isOneOf(text,
                   {u"1", u"legal", u"law", u"legal_knowledge", u"legal_knowledge_questions"}) ||
           text.contains(u"legal") || text.contains(u"law") || text.contains(u"法规") ||
           text.contains(u"法律");
}

bool _isProfessionalSubjectText(const QString& text) {
    return isOneOf(text, {u"2", u"professional", u"pro"}) || text.contains(u"professional") ||
           text.contains(u"专业") || text.contains(u"能力");
}

std::optional<TrainingSubject> _inferSubjectFromValue(const Json* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_boolean()) {
        return value->get<bool>() ? std::optional(TrainingSubject::legal) : std::nullopt;
    }
    if (value->is_number()) {
        return subjectFromNumber(*value);
    }
    const QString text = trimmedText(jsonTextForm(*value)).toLower();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (_isLegalSubjectText(text)) {
        return TrainingSubject::legal;
    }
    if (_isProfessionalSubjectText(text)) {
        return TrainingSubject::professional;
    }
    return std::nullopt;
}

bool _looksLikeSubjectCategory(const Json* value) {
    return _inferSubjectFromValue(value).has_value();
}

std::optional<TrainingSubject> inferQuestionSubject(const Json& raw) {
    for (std::string_view key : subjectKeys) {
        if (const auto subject = _inferSubjectFromValue(jsonMember(raw, key))) {
            return subject;
        }
    }
    for (std::string_view key : legalFlagKeys) {
        if (isTruthy(jsonMember(raw, key))) {
            return TrainingSubject::legal;
        }
    }
    return std::nullopt;
}

std::optional<QuestionType> _parseQuestionType(const Json& raw) {
    const Json* format = jsonMember(raw, "options_format");
    const QString formatText = format ? jsonTextForm(*format).toLower() : QString();
    if (formatText == u"judgment" || formatText == u"judge") {
        return QuestionType::judge;
    }
    const Json* value = firstPresentMember(raw, {"question_type", "type", "q_type"});
    if (value == nullptr) {
        // A category that names a subject says nothing about the type.
        const Json* category = jsonMember(raw, "category");
        if (category != nullptr && !_looksLikeSubjectCategory(category)) {
            value = category;
        }
    }
    if (value == nullptr) {
        return formatText == u"choice" ? std::optional(QuestionType::single) : std::nullopt;
    }
    if (isJsonInteger(*value)) {
        return questionTypeFromInteger(*value);
    }
    return questionTypeFromText(jsonTextForm(*value).toLower());
}

std::optional<Question> _parseOne(const Json& raw, int number, const QString& scopeId,
                                  TrainingSubject subject) {
    return parseOneWithRawId(raw, apiQuestionRawId(raw), number, scopeId, subject);
}

std::optional<Question> parseOneWithRawId(const Json& raw, const std::optional<QString>& rawId,
                                          int number, const QString& scopeId,
                                          TrainingSubject subject) {
    const auto type = _parseQuestionType(raw);
    if (!type) {
        return std::nullopt;
    }
    auto stem = _firstNonEmptyString(raw, {"question_text", "content", "title", "stem", "question",
                                           "question_content", "question_title"});
    if (!stem) {
        return std::nullopt;
    }
    QStringList options = _parseOptions(raw, *type);
    if (options.isEmpty()) {
        return std::nullopt;
    }
    QStringList correctOptions = _parseCorrectAnswers(raw, options, *type);
    if (correctOptions.isEmpty()) {
        return std::nullopt;
    }
    QString explanation = _firstNonEmptyString(raw, {"explanation", "analysis", "resolve",
                                                     "answer_analysis", "parsing"})
                              .value_or(QStringLiteral("暂无解析"));
    const Json* difficulty = jsonMember(raw, "difficulty");
    if (difficulty == nullptr) {
        difficulty = jsonMember(raw, "level");
    }
    return Question(idOf(rawId, scopeId, number), subject, *type, scopeId, number, std::move(*stem),
                    std::move(options), std::move(correctOptions), std::move(explanation),
                    lenientInt(difficulty).value_or(1),
                    lenientInt(jsonMember(raw, "personal_attempts")).value_or(0),
                    lenientReal(jsonMember(raw, "personal_correct_rate")).value_or(0),
                    lenientInt(jsonMember(raw, "global_attempts")).value_or(0),
                    lenientReal(jsonMember(raw, "global_correct_rate")).value_or(0));
}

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
    if (rawId) {
        return numberedDedupeKey(subject, u"|id|", *rawId);
    }
    if (const auto text =
            _firstNonEmptyString(raw, {"question_text", "content", "title", "stem", "question"})) {
        return numberedDedupeKey(subject, u"|text|", *text);
    }
    return numberedDedupeKey(subject, u"|obj|", rawObjectToken(raw));
}

QString questionDedupeKeyFromQuestion(const Question& question) {
    const QString prefix = question.scopeId() + u'_';
    const QString& id = question.id();
    if (id.startsWith(prefix)) {
        const QStringView rest = QStringView(id).sliced(prefix.size());
        if (!rest.isEmpty() && !rest.startsWith(u'n')) {
            return numberedDedupeKey(question.subject(), u"|id|", rest);
        }
    }
    const QString stem = trimmedText(question.stem());
    if (!stem.isEmpty()) {
        return numberedDedupeKey(question.subject(), u"|text|", stem);
    }
    return id;
}

} // namespace veyra
