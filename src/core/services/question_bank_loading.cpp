#include "services/question_bank_loading.h"

#include "data/question_from_json.h"

#include <nlohmann/json.hpp>

namespace veyra {

namespace {

// Raw-level keys of objects that have neither raw id nor text are unique to their object, so
// they can never match a later element. They are not recorded: a response freed after its scope
// may hand its addresses to the objects of a later scope.
bool isObjectIdentityKey(const QString& key, TrainingSubject subject) {
    const QString name = trainingSubjectName(subject);
    return key.size() > name.size() && key.startsWith(name) &&
           QStringView(key).mid(name.size()).startsWith(u"|obj|");
}

// Sorts `element` into `partition` unless it is no object or its raw id was seen in this scope.
void addItem(PartitionedScopeQuestions& partition, QSet<QString>& seenRawIds, const Json* element,
             TrainingSubject subject) {
    if (!element->is_object()) {
        return;
    }
    if (const std::optional<QString> rawId = apiQuestionRawId(*element)) {
        if (seenRawIds.contains(*rawId)) {
            return;
        }
        seenRawIds.insert(*rawId);
    }
    (subject == TrainingSubject::legal ? partition.legal : partition.professional)
        .push_back(element);
}

// Appends the questions whose parsed-level key is not in `seen`, and records their keys.
void appendUnseen(QList<Question>& kept, const QList<Question>& questions, QSet<QString>& seen) {
    for (const Question& question : questions) {
        const QString key = questionDedupeKeyFromQuestion(question);
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        kept.append(question);
    }
}

TrainingSubject ownSubjectOr(const Json& element, TrainingSubject fallback) {
    return inferQuestionSubject(element).value_or(fallback);
}

} // namespace

std::vector<const Json*> _responsePayloadMaps(const Json& response) {
    std::vector<const Json*> payloads{&response};
    const Json* nested = firstPresentMember(response, {"data", "result", "payload"});
    if (nested != nullptr && nested->is_object()) {
        payloads.push_back(nested);
    }
    return payloads;
}

const Json* _readList(const Json& payload, std::initializer_list<std::string_view> keys) {
    for (const std::string_view key : keys) {
        const Json* value = jsonMember(payload, key);
        if (value != nullptr && value->is_array() && !value->empty()) {
            return value;
        }
    }
    return nullptr;
}

void _mergeListsDedup(RawQuestionList& accumulated, const Json* incoming,
                      QSet<QString>& seenRawIds) {
    if (incoming == nullptr) {
        return;
    }
    for (const Json& element : *incoming) {
        if (!element.is_object()) {
            continue;
        }
        if (const std::optional<QString> rawId = apiQuestionRawId(element)) {
            if (seenRawIds.contains(*rawId)) {
                continue;
            }
            seenRawIds.insert(*rawId);
        }
        accumulated.push_back(&element);
    }
}

ScopeQuestionLists _extractQuestionsFromScopeResponse(const Json& response) {
    ScopeQuestionLists lists;
    QSet<QString> professionalSeen;
    QSet<QString> legalSeen;
    QSet<QString> genericSeen;
    for (const Json* payload : _responsePayloadMaps(response)) {
        _mergeListsDedup(lists.professional,
                         _readList(*payload, {"professional_questions", "professionalQuestions"}),
                         professionalSeen);
        _mergeListsDedup(
            lists.legal,
            _readList(*payload, {"legal_knowledge_questions", "legalKnowledgeQuestions",
                                 "legal_questions", "legalKnowledgeQuestion"}),
            legalSeen);
        _mergeListsDedup(lists.generic,
                         _readList(*payload, {"questions", "question_list", "items"}), genericSeen);
    }
    return lists;
}

PartitionedScopeQuestions _partitionQuestionsBySubject(const ScopeQuestionLists& lists) {
    PartitionedScopeQuestions partition;
    QSet<QString> seenRawIds;
    for (const Json* element : lists.legal) {
        addItem(partition, seenRawIds, element, TrainingSubject::legal);
    }
    for (const Json* element : lists.professional) {
        addItem(partition, seenRawIds, element,
                element->is_object() ? ownSubjectOr(*element, TrainingSubject::professional)
                                     : TrainingSubject::professional);
    }
    if (lists.legal.empty() && lists.professional.empty()) {
        for (const Json* element : lists.generic) {
            addItem(partition, seenRawIds, element,
                    element->is_object() ? ownSubjectOr(*element, TrainingSubject::professional)
                                         : TrainingSubject::professional);
        }
    }
    return partition;
}

RawQuestionList _filterRawGlobally(const RawQuestionList& list, TrainingSubject defaultSubject,
                                   QSet<QString>& keys) {
    RawQuestionList kept;
    kept.reserve(list.size());
    for (const Json* element : list) {
        if (!element->is_object()) {
            continue;
        }
        const TrainingSubject subject = ownSubjectOr(*element, defaultSubject);
        const QString key = questionDedupeKey(*element, subject);
        if (isObjectIdentityKey(key, subject)) {
            kept.push_back(element);
            continue;
        }
        if (keys.contains(key)) {
            continue;
        }
        keys.insert(key);
        kept.push_back(element);
    }
    return kept;
}

QList<Question> _parseRawQuestions(const RawQuestionList& list, const QString& scopeId,
                                   int startNumber, TrainingSubject defaultSubject) {
    QList<Question> parsed;
    parsed.reserve(static_cast<qsizetype>(list.size()));
    int number = startNumber;
    for (const Json* element : list) {
        if (!element->is_object()) {
            continue;
        }
        std::optional<Question> question =
            _parseOne(*element, number, scopeId, ownSubjectOr(*element, defaultSubject));
        if (question) {
            parsed.append(std::move(*question));
            ++number;
        }
    }
    return parsed;
}

QList<Question> _dedupeParsedQuestions(const QList<Question>& questions) {
    QList<Question> kept;
    kept.reserve(questions.size());
    QSet<QString> seen;
    seen.reserve(questions.size());
    appendUnseen(kept, questions, seen);
    return kept;
}

void _appendScopeLoadStatus(QStringList& notes, QStringList& errors, const QString& title,
                            qsizetype raw, qsizetype kept, qsizetype parsed) {
    if (raw == 0) {
        notes.append(title + QStringLiteral("：该执业范围暂无试题"));
    } else if (kept == 0) {
        return;
    } else if (parsed == 0) {
        errors.append(title + QStringLiteral("：") + QString::number(kept) +
                      QStringLiteral(" 题均未解析成功，请检查题目格式"));
    } else if (parsed < kept) {
        errors.append(title + QStringLiteral("：已解析 ") + QString::number(parsed) +
                      QStringLiteral(" / ") + QString::number(kept) +
                      QStringLiteral(" 题，部分题目格式不兼容"));
    }
}

std::optional<QString> _buildLoadSummary(const QStringList& notes, const QStringList& errors,
                                         const QList<Question>& bank) {
    const QChar lineFeed(u'\n');
    if (!bank.isEmpty()) {
        if (errors.isEmpty() && notes.isEmpty()) {
            return std::nullopt;
        }
        return (errors + notes).join(lineFeed);
    }
    if (!errors.isEmpty()) {
        return errors.join(lineFeed);
    }
    if (!notes.isEmpty()) {
        return notes.join(lineFeed);
    }
    return QStringLiteral("未获取到题目，请确认已选择执业范围（如 id=16 人体损伤程度鉴定）");
}

std::optional<qint64> QuestionBankReload::scopeNumber(const QString& scopeId,
                                                      const QString& title) {
    const std::optional<qint64> number = parseIntText(scopeId);
    if (!number) {
        _errors.append(QStringLiteral("执业范围 ID 无效（请选执业范围叶子项）：") + title);
    }
    return number;
}

void QuestionBankReload::addScopeResponse(const QString& scopeId, const QString& title,
                                          const Json& response) {
    addFilteredScope(scopeId, title, filterScopeResponse(response));
}

FilteredScopeQuestions QuestionBankReload::filterScopeResponse(const Json& response) {
    const PartitionedScopeQuestions partition =
        _partitionQuestionsBySubject(_extractQuestionsFromScopeResponse(response));
    FilteredScopeQuestions filtered;
    filtered.rawCount =
        static_cast<qsizetype>(partition.professional.size() + partition.legal.size());
    filtered.professional =
        _filterRawGlobally(partition.professional, TrainingSubject::professional, _keys);
    filtered.legal = _filterRawGlobally(partition.legal, TrainingSubject::legal, _keys);
    return filtered;
}

void QuestionBankReload::addFilteredScope(const QString& scopeId, const QString& title,
                                          const FilteredScopeQuestions& filtered) {
    const QList<Question> parsedProfessional = _parseRawQuestions(
        filtered.professional, scopeId, _nextNumber, TrainingSubject::professional);
    _nextNumber += static_cast<int>(parsedProfessional.size());
    const QList<Question> parsedLegal =
        _parseRawQuestions(filtered.legal, scopeId, _nextNumber, TrainingSubject::legal);
    _nextNumber += static_cast<int>(parsedLegal.size());
    // Keeping the first of each parsed-level key scope by scope gives what one pass over the
    // whole bank at the end would, and leaves less to do after the last response.
    appendUnseen(_collected, parsedProfessional, _parsedKeys);
    appendUnseen(_collected, parsedLegal, _parsedKeys);

    _appendScopeLoadStatus(
        _notes, _errors, title, filtered.rawCount,
        static_cast<qsizetype>(filtered.professional.size() + filtered.legal.size()),
        parsedProfessional.size() + parsedLegal.size());
}

void QuestionBankReload::addScopeFailure(const QString& title, const QString& message) {
    _errors.append(title + QStringLiteral("：") + message);
}

QuestionBankReloadResult QuestionBankReload::finish(const QStringList& scopeIds) const {
    QuestionBankReloadResult result;
    result.questions = _collected;
    if (!result.questions.isEmpty()) {
        result.loadedScopeIds = scopeIds;
        result.loadedScopeIds.removeDuplicates();
    }
    result.loadMessage = _buildLoadSummary(_notes, _errors, result.questions);
    return result;
}

} // namespace veyra
