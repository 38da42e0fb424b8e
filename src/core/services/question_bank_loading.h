#pragma once

#include "data/json_value.h"
#include "data/question_dedupe_key_set.h"
#include "data/question_from_json.h"
#include "models/question_models.h"
#include "services/question_bank.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace veyra {

// Raw question objects are referred to inside the response that delivered them; the response
// outlives every list built from it.
using RawQuestionList = std::vector<const Json*>;

// The three question lists of one by-scope response.
struct ScopeQuestionLists {
    RawQuestionList professional;
    RawQuestionList legal;
    RawQuestionList generic;
};

// One scope's raw questions after sorting them by subject.
struct PartitionedScopeQuestions {
    RawQuestionList professional;
    RawQuestionList legal;
};

// The objects of a response that may hold question lists: the response itself, then the nested
// object under `data`, else `result`, else `payload` (the first present one, when it is an object).
std::vector<const Json*> _responsePayloadMaps(const Json& response);

// The first of `keys` whose value is a non-empty array, or nullptr (an empty list).
const Json* _readList(const Json& payload, std::initializer_list<std::string_view> keys);

// Appends the object elements of `incoming` whose raw id has not been seen; elements without a
// raw id are always appended.
void _mergeListsDedup(RawQuestionList& accumulated, const Json* incoming,
                      QSet<QString>& seenRawIds);

ScopeQuestionLists _extractQuestionsFromScopeResponse(const Json& response);

PartitionedScopeQuestions _partitionQuestionsBySubject(const ScopeQuestionLists& lists);

// Keeps the elements whose raw-level key has not been delivered earlier in this reload, and
// records their keys in `keys`.
RawQuestionList _filterRawGlobally(const RawQuestionList& list, TrainingSubject defaultSubject,
                                   QSet<QString>& keys);

// The list parse of the normaliser, over referenced raw objects: consecutive numbers from
// `startNumber`, rejected objects use no number.
QList<Question> _parseRawQuestions(const RawQuestionList& list, const QString& scopeId,
                                   int startNumber, TrainingSubject defaultSubject);

QList<Question> _dedupeParsedQuestions(const QList<Question>& questions);

// The note or error line of one scope, from the counts after sorting, after filtering and after
// parsing.
void _appendScopeLoadStatus(QStringList& notes, QStringList& errors, const QString& title,
                            qsizetype raw, qsizetype kept, qsizetype parsed);

std::optional<QString> _buildLoadSummary(const QStringList& notes, const QStringList& errors,
                                         const QList<Question>& bank);

// What a reload that ran to the end hands to the bank.
struct QuestionBankReloadResult {
    QuestionBank bank;
    QStringList loadedScopeIds;
    std::optional<QString> loadMessage;
};

// A raw question object with what the reload works out about it once, at the first step that
// needs it, instead of at every step: where its members are, its raw id, and the subject it
// names itself.
class RawQuestionFacts {
public:
    explicit RawQuestionFacts(const Json* element);

    const Json& object() const { return _members.raw(); }
    // The members that normalisation reads, found once for every step.
    const QuestionMembers& members() const { return _members; }
    const std::optional<QString>& rawId() const { return _rawId; }
    // The subject the object names, else `fallback`.
    TrainingSubject subjectOr(TrainingSubject fallback) const;

private:
    QuestionMembers _members;
    std::optional<QString> _rawId;
    // Worked out on first use.
    mutable std::optional<TrainingSubject> _ownSubject;
    mutable bool _ownSubjectKnown = false;
};
using RawQuestionFactsList = std::vector<RawQuestionFacts>;

// One scope's raw questions sorted by subject, without the repeats within the scope.
struct SortedScopeQuestions {
    RawQuestionFactsList professional;
    RawQuestionFactsList legal;
};

// A response with its questions sorted; the sorted lists refer into the response.
struct SortedScopeResponse {
    explicit SortedScopeResponse(std::unique_ptr<const Json> fetched);

    const std::unique_ptr<const Json> response;
    const SortedScopeQuestions sorted;
};

// The per-scope part of a reload, shared by the service (which fetches) and by tools (which read
// responses from files): one instance per reload, fed scope by scope in selection order, one
// call at a time. sortScopeResponse uses no state of the reload, so it may run on another
// thread, ahead of the scopes before.
class QuestionBankReload {
public:
    // The scope's integer id; when the id is not an integer, the error line is added instead.
    std::optional<qint64> scopeNumber(const QString& scopeId, const QString& title);

    // Extracts, sorts, filters and parses one scope's response and adds its status line. Throws
    // only on unexpected failures of the data or of normalisation.
    void addScopeResponse(const QString& scopeId, const QString& title, const Json& response);

    // addScopeResponse in two steps. The response must outlive the second.
    static SortedScopeQuestions sortScopeResponse(const Json& response);
    void addSortedScope(const QString& scopeId, const QString& title,
                        const SortedScopeQuestions& sorted);

    // A by-scope request that failed with `message`.
    void addScopeFailure(const QString& title, const QString& message);

    // The bank, the loaded scope ids and the summary after the last scope of `scopeIds`. The
    // reload is spent afterwards.
    QuestionBankReloadResult finish(const QStringList& scopeIds);

private:
    struct ScopeCounts {
        qsizetype raw = 0;    // after sorting by subject
        qsizetype kept = 0;   // not delivered by an earlier scope
        qsizetype parsed = 0; // of those, parsed
    };

    void _addNewQuestions(const RawQuestionFactsList& list, TrainingSubject defaultSubject,
                          const QString& scopeId, ScopeCounts& counts);
    // Whether the raw-level key of the object is new to this reload; records it.
    bool _isNewRawQuestion(const RawQuestionFacts& facts, TrainingSubject subject);
    void _appendUnlessParsedBefore(Question question);

    // Without repeated parsed-level keys, indexed as they come so that the bank is ready as soon
    // as the last scope is in.
    QuestionBank::Builder _collected;
    QuestionDedupeKeySet _parsedKeys;
    QStringList _errors;
    QStringList _notes;
    QuestionDedupeKeySet _keys;
    int _nextNumber = 1;
};

} // namespace veyra
