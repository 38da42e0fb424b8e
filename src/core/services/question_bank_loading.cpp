#include "services/question_bank_loading.h"

#include "data/question_from_json.h"

#include <bit>
#include <nlohmann/json.hpp>
#include <utility>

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

// Appends the questions whose parsed-level key is not in `seen`, and records their keys.
void appendUnseen(QList<Question>& kept, const QList<Question>& questions, QSet<QString>& seen) {
    for (const Question& question : questions) {
        QString key = questionDedupeKeyFromQuestion(question);
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(std::move(key));
        kept.append(question);
    }
}

// The steps of a scope over raw questions with their facts; the functions over plain lists
// below run these same steps.

struct ScopeFacts {
    RawQuestionFactsList professional;
    RawQuestionFactsList legal;
    RawQuestionFactsList generic;
};

// Appends the object elements of `incoming`; with `seenRawIds`, only those whose raw id it does
// not hold yet (and records them).
void mergeFacts(RawQuestionFactsList& accumulated, const Json* incoming,
                QSet<QString>* seenRawIds) {
    if (incoming == nullptr) {
        return;
    }
    accumulated.reserve(accumulated.size() + incoming->size());
    for (const Json& element : *incoming) {
        if (!element.is_object()) {
            continue;
        }
        RawQuestionFacts facts(&element);
        if (const std::optional<QString>& rawId = facts.rawId(); rawId && seenRawIds) {
            if (seenRawIds->contains(*rawId)) {
                continue;
            }
            seenRawIds->insert(*rawId);
        }
        accumulated.push_back(std::move(facts));
    }
}

// The three lists of a response; with `dropRepeatedIds`, an element whose raw id appeared earlier
// in its list is left out.
ScopeFacts extractFacts(const Json& response, bool dropRepeatedIds) {
    ScopeFacts lists;
    QSet<QString> professionalSeen;
    QSet<QString> legalSeen;
    QSet<QString> genericSeen;
    const auto seen = [dropRepeatedIds](QSet<QString>& set) {
        return dropRepeatedIds ? &set : nullptr;
    };
    for (const Json* payload : _responsePayloadMaps(response)) {
        mergeFacts(lists.professional,
                   _readList(*payload, {"professional_questions", "professionalQuestions"}),
                   seen(professionalSeen));
        mergeFacts(lists.legal,
                   _readList(*payload, {"legal_knowledge_questions", "legalKnowledgeQuestions",
                                        "legal_questions", "legalKnowledgeQuestion"}),
                   seen(legalSeen));
        mergeFacts(lists.generic, _readList(*payload, {"questions", "question_list", "items"}),
                   seen(genericSeen));
    }
    return lists;
}

// The raw ids of one scope's objects, as views of the ids the objects' facts hold, in a table
// sized once for the scope: every raw question of a reload passes through one.
class ScopeRawIds {
public:
    explicit ScopeRawIds(std::size_t count) : _slots(std::bit_ceil(count * 2 + 1)) {}

    // Adds `id` unless it is there; whether it was added.
    bool insert(QStringView id) {
        // A view of an empty text may have no data, which marks a free slot.
        if (id.isEmpty()) {
            return !std::exchange(_holdsEmpty, true);
        }
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t slot = qHash(id) & mask;; slot = (slot + 1) & mask) {
            QStringView& held = _slots[slot];
            if (held.data() == nullptr) {
                held = id;
                return true;
            }
            if (held == id) {
                return false;
            }
        }
    }

private:
    std::vector<QStringView> _slots;
    bool _holdsEmpty = false;
};

// Sorts `facts` into `partition` unless it is no object or its raw id was seen in this scope.
// The id stays where the view in `seenRawIds` finds it: moving the facts moves the text's owner,
// not the text.
void addItem(SortedScopeQuestions& partition, ScopeRawIds& seenRawIds, RawQuestionFacts facts,
             TrainingSubject subject) {
    if (!facts.object().is_object()) {
        return;
    }
    if (const std::optional<QString>& rawId = facts.rawId(); rawId && !seenRawIds.insert(*rawId)) {
        return;
    }
    (subject == TrainingSubject::legal ? partition.legal : partition.professional)
        .push_back(std::move(facts));
}

SortedScopeQuestions partitionFacts(ScopeFacts lists) {
    SortedScopeQuestions partition;
    partition.professional.reserve(lists.professional.size() + lists.generic.size());
    partition.legal.reserve(lists.legal.size() + lists.generic.size());
    const bool onlyGeneric = lists.legal.empty() && lists.professional.empty();
    ScopeRawIds seenRawIds(lists.legal.size() + lists.professional.size() +
                           (onlyGeneric ? lists.generic.size() : 0));
    for (RawQuestionFacts& facts : lists.legal) {
        addItem(partition, seenRawIds, std::move(facts), TrainingSubject::legal);
    }
    for (RawQuestionFacts& facts : lists.professional) {
        const TrainingSubject subject = facts.subjectOr(TrainingSubject::professional);
        addItem(partition, seenRawIds, std::move(facts), subject);
    }
    if (onlyGeneric) {
        for (RawQuestionFacts& facts : lists.generic) {
            const TrainingSubject subject = facts.subjectOr(TrainingSubject::professional);
            addItem(partition, seenRawIds, std::move(facts), subject);
        }
    }
    return partition;
}

// Keeps the objects whose raw-level key is new to `keys` and records their keys.
template <class Key, class MakeKey, class IsIdentity>
RawQuestionFactsList filterFacts(RawQuestionFactsList list, TrainingSubject defaultSubject,
                                 QSet<Key>& keys, MakeKey makeKey, IsIdentity isIdentity) {
    RawQuestionFactsList kept;
    kept.reserve(list.size());
    for (RawQuestionFacts& facts : list) {
        if (!facts.object().is_object()) {
            continue;
        }
        const TrainingSubject subject = facts.subjectOr(defaultSubject);
        Key key = makeKey(facts, subject);
        if (isIdentity(key, subject)) {
            kept.push_back(std::move(facts));
            continue;
        }
        if (keys.contains(key)) {
            continue;
        }
        keys.insert(std::move(key));
        kept.push_back(std::move(facts));
    }
    return kept;
}

RawQuestionFactsList filterFacts(RawQuestionFactsList list, TrainingSubject defaultSubject,
                                 QSet<QString>& keys) {
    return filterFacts(
        std::move(list), defaultSubject, keys,
        [](const RawQuestionFacts& facts, TrainingSubject subject) {
            return questionDedupeKeyWithRawId(facts.object(), facts.rawId(), subject);
        },
        isObjectIdentityKey);
}

QList<Question> parseFacts(const RawQuestionFactsList& list, const QString& scopeId,
                           int startNumber, TrainingSubject defaultSubject) {
    QList<Question> parsed;
    parsed.reserve(static_cast<qsizetype>(list.size()));
    int number = startNumber;
    for (const RawQuestionFacts& facts : list) {
        if (!facts.object().is_object()) {
            continue;
        }
        std::optional<Question> question = parseOneWithRawId(
            facts.members(), facts.rawId(), number, scopeId, facts.subjectOr(defaultSubject));
        if (question) {
            parsed.append(std::move(*question));
            ++number;
        }
    }
    return parsed;
}

RawQuestionFactsList factsOf(const RawQuestionList& list) {
    RawQuestionFactsList facts;
    facts.reserve(list.size());
    for (const Json* element : list) {
        facts.emplace_back(element);
    }
    return facts;
}

RawQuestionList objectsOf(const RawQuestionFactsList& facts) {
    RawQuestionList list;
    list.reserve(facts.size());
    for (const RawQuestionFacts& item : facts) {
        list.push_back(&item.object());
    }
    return list;
}

} // namespace

RawQuestionFacts::RawQuestionFacts(const Json* element)
    : _members(*element), _rawId(element->is_object() ? apiQuestionRawId(_members) : std::nullopt) {
}

TrainingSubject RawQuestionFacts::subjectOr(TrainingSubject fallback) const {
    if (!_ownSubjectKnown) {
        _ownSubject = inferQuestionSubject(_members);
        _ownSubjectKnown = true;
    }
    return _ownSubject.value_or(fallback);
}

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
    RawQuestionFactsList merged;
    mergeFacts(merged, incoming, &seenRawIds);
    for (const RawQuestionFacts& facts : merged) {
        accumulated.push_back(&facts.object());
    }
}

ScopeQuestionLists _extractQuestionsFromScopeResponse(const Json& response) {
    const ScopeFacts facts = extractFacts(response, true);
    return {objectsOf(facts.professional), objectsOf(facts.legal), objectsOf(facts.generic)};
}

PartitionedScopeQuestions _partitionQuestionsBySubject(const ScopeQuestionLists& lists) {
    const SortedScopeQuestions partition =
        partitionFacts({factsOf(lists.professional), factsOf(lists.legal), factsOf(lists.generic)});
    return {objectsOf(partition.professional), objectsOf(partition.legal)};
}

RawQuestionList _filterRawGlobally(const RawQuestionList& list, TrainingSubject defaultSubject,
                                   QSet<QString>& keys) {
    return objectsOf(filterFacts(factsOf(list), defaultSubject, keys));
}

QList<Question> _parseRawQuestions(const RawQuestionList& list, const QString& scopeId,
                                   int startNumber, TrainingSubject defaultSubject) {
    return parseFacts(factsOf(list), scopeId, startNumber, defaultSubject);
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
    addSortedScope(scopeId, title, sortScopeResponse(response));
}

SortedScopeResponse::SortedScopeResponse(std::unique_ptr<const Json> fetched)
    : response(std::move(fetched)), sorted(QuestionBankReload::sortScopeResponse(*response)) {}

SortedScopeQuestions QuestionBankReload::sortScopeResponse(const Json& response) {
    // Sorting by subject drops every raw id seen earlier in the scope, and so every one seen
    // earlier in the same list: extraction need not look for repeats itself.
    return partitionFacts(extractFacts(response, false));
}

void QuestionBankReload::addSortedScope(const QString& scopeId, const QString& title,
                                        const SortedScopeQuestions& sorted) {
    ScopeCounts counts;
    counts.raw = static_cast<qsizetype>(sorted.professional.size() + sorted.legal.size());
    _addNewQuestions(sorted.professional, TrainingSubject::professional, scopeId, counts);
    _addNewQuestions(sorted.legal, TrainingSubject::legal, scopeId, counts);
    _appendScopeLoadStatus(_notes, _errors, title, counts.raw, counts.kept, counts.parsed);
}

// Filtering and parsing in one pass: each object is parsed right after its key was found new,
// while it is still in the processor's cache. The outcome is that of filtering the whole list
// first, since parsing changes neither the keys nor the order.
void QuestionBankReload::_addNewQuestions(const RawQuestionFactsList& list,
                                          TrainingSubject defaultSubject, const QString& scopeId,
                                          ScopeCounts& counts) {
    for (const RawQuestionFacts& facts : list) {
        const TrainingSubject subject = facts.subjectOr(defaultSubject);
        if (!_isNewRawQuestion(facts, subject)) {
            continue;
        }
        ++counts.kept;
        std::optional<Question> question =
            parseOneWithRawId(facts.members(), facts.rawId(), _nextNumber, scopeId, subject);
        if (!question) {
            continue;
        }
        ++_nextNumber;
        ++counts.parsed;
        _appendUnlessParsedBefore(std::move(*question));
    }
}

// Keeping the first of each parsed-level key scope by scope gives what one pass over the whole
// bank at the end would, and leaves less to do after the last response. A question with a raw id
// that is not empty and does not start with "n" has for parsed-level key its raw-level key: the
// subject, "|id|" and the raw id. The raw-level filter lets one question of each such key through
// in the whole reload, so these keys cannot repeat and are neither looked up nor recorded; every
// other kind of key can never equal one of them.
void QuestionBankReload::_appendUnlessParsedBefore(Question question) {
    const QuestionDedupeKey key = questionDedupeKeyPartsFromQuestion(question);
    if (key.kind() != QuestionDedupeKey::Kind::id && !_parsedKeys.insert(key)) {
        return;
    }
    _collected.append(std::move(question));
}

bool QuestionBankReload::_isNewRawQuestion(const RawQuestionFacts& facts, TrainingSubject subject) {
    const QuestionDedupeKey key =
        questionDedupeKeyPartsWithRawId(facts.members(), facts.rawId(), subject);
    if (key.kind() == QuestionDedupeKey::Kind::object) {
        return true;
    }
    return _keys.insert(key);
}

void QuestionBankReload::addScopeFailure(const QString& title, const QString& message) {
    _errors.append(title + QStringLiteral("：") + message);
}

QuestionBankReloadResult QuestionBankReload::finish(const QStringList& scopeIds) {
    QuestionBankReloadResult result;
    result.bank = std::move(_collected).build();
    if (!result.bank.isEmpty()) {
        result.loadedScopeIds = scopeIds;
        result.loadedScopeIds.removeDuplicates();
    }
    result.loadMessage = _buildLoadSummary(_notes, _errors, result.bank.questions());
    return result;
}

} // namespace veyra
