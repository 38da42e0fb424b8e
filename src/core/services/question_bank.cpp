/*
 * Builds the bank's index one question at a time and answers lookups from it. Each append adds
 * entries to the per-question tables, bumps a scope/subject/type counter, updates the order and id
 * flags, and enters the id in an open-addressed table whose slots hold positions. Questions
 * sharing an id are linked from the first one through nextWithSameId. build() then hands the data
 * over as const, and the bank's lookups only read it.
 */
#include "services/question_bank.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace veyra {

namespace {

int subjectSlot(TrainingSubject subject) {
    return static_cast<int>(subject);
}

int typeSlot(QuestionType type) {
    return static_cast<int>(type);
}

// Flattens [scope][subject][type] so that one scope's counters lie together and a new scope only
// extends the end. Scope 3, subject slot 1 and type slot 2 give (3 * 2 + 1) * 4 + 2 = 30. The enum
// values must stay below subjectCount and typeCount, or counters of different groups would
// collide.
int countSlot(int scope, TrainingSubject subject, QuestionType type) {
    return (scope * QuestionBank::subjectCount + subjectSlot(subject)) * QuestionBank::typeCount +
           typeSlot(type);
}

// The size test precedes at(), so an id equal to its scope fails without reading past its end.
// Scope "12" accepts "12_7" but refuses "127".
bool idCarriesScope(const Question& question) {
    const QString& scope = question.scopeId();
    const QString& id = question.id();
    return !scope.contains(u'_') && id.size() > scope.size() && id.startsWith(scope) &&
           id.at(scope.size()) == u'_';
}

} // namespace

// Goes through the builder so that an empty bank also has its data and a one-slot id table, which
// lookups need.
QuestionBank::QuestionBank() : QuestionBank(QList<Question>()) {}

QuestionBank::QuestionBank(QList<Question> questions) {
    Builder builder(questions.size());
    for (const Question& question : std::as_const(questions)) {
        builder.append(question);
    }
    *this = std::move(builder).build();
}

QuestionBank::Builder::Builder(qsizetype expected) : _data(std::make_shared<Data>()) {
    const auto count = static_cast<size_t>(std::max<qsizetype>(expected, 0));
    _data->questions.reserve(static_cast<qsizetype>(count));
    _data->rows.reserve(count);
    _data->nextWithSameId.reserve(count);
    _lastWithId.reserve(count);
    _idHashes.reserve(count);
    // The size must be a power of two because probes wrap with size - 1 as a mask. Four expected
    // questions give bit_ceil(9) = 16 slots; none give a single slot, which the first append
    // enlarges.
    _data->idSlots.assign(std::bit_ceil(count * 2 + 1), -1);
}

void QuestionBank::Builder::append(Question added) {
    Data& data = *_data;
    const int current = static_cast<int>(data.questions.size());
    // At most half full, so that a probe ends soon.
    if (static_cast<size_t>(current + 1) * 2 >= data.idSlots.size()) {
        // Must run before the lookup below: growing replaces idSlots and would leave the reference
        // `first` dangling. Questions are counted here, repeated ids included, so 16 slots grow at
        // the eighth question.
        _growIdSlots();
    }
    data.questions.append(std::move(added));
    const Question& question = data.questions.constLast();
    if (!idCarriesScope(question)) {
        data.idsCarryScope = false;
    }
    // _scopeOf runs before this row is pushed, since it takes rows.back() as the previous
    // question, and it makes room for the counter incremented below.
    const Row row{_scopeOf(question.scopeId()), question.number(), question.subject(),
                  question.type()};
    // Comparing neighbours is enough, as the flag is never set back: 3, 3, 5 keeps it, while 3, 5,
    // 4 clears it.
    if (!data.rows.empty() && data.rows.back().number > row.number) {
        data.numbersAscending = false;
    }
    data.rows.push_back(row);
    ++data.counts[static_cast<size_t>(countSlot(row.scope, row.subject, row.type))];
    data.nextWithSameId.push_back(-1);
    // Keeps the vector parallel to the positions; the entry gets a real value only if this
    // question starts a chain.
    _lastWithId.push_back(-1);
    const size_t hash = qHash(QStringView(question.id()));
    _idHashes.push_back(hash);

    int& first = data.idSlots[_idSlot(question.id(), hash)];
    if (first == -1) {
        first = current;
        _lastWithId[static_cast<size_t>(current)] = current;
        return;
    }
    // Chains are appended at their tail so that positions stay in bank order.
    const int head = first;
    // The whole chain is walked because an id may also occur in the other subject, which doesn't
    // count as a duplicate.
    for (int other = head; other != -1; other = data.nextWithSameId[static_cast<size_t>(other)]) {
        if (data.rows[static_cast<size_t>(other)].subject == row.subject) {
            data.idsDistinct[subjectSlot(row.subject)] = false;
        }
    }
    // If positions 2, 5 and 9 share an id, the slot keeps 2, the links run 2 to 5 to 9, and
    // _lastWithId[2] becomes 9.
    const int tail = _lastWithId[static_cast<size_t>(head)];
    data.nextWithSameId[static_cast<size_t>(tail)] = current;
    _lastWithId[static_cast<size_t>(head)] = current;
}

// Questions come scope after scope: most have the scope of the one before.
int QuestionBank::Builder::_scopeOf(const QString& scopeId) {
    Data& data = *_data;
    if (!data.rows.empty() && data.scopeIds.at(data.rows.back().scope) == scopeId) {
        return data.rows.back().scope;
    }
    auto scope = data.scopeIndex.constFind(scopeId);
    if (scope == data.scopeIndex.constEnd()) {
        scope = data.scopeIndex.insert(scopeId, static_cast<int>(data.scopeIds.size()));
        data.scopeIds.append(scopeId);
        // Appends eight zeroed counters for the new scope; the slots of earlier scopes keep their
        // places.
        data.counts.resize(data.counts.size() + subjectCount * typeCount, 0);
    }
    return scope.value();
}

// Linear probing ends at a match or a free slot. It relies on the table never being full, which
// the growth check in append ensures.
size_t QuestionBank::Builder::_idSlot(QStringView id, size_t hash) const {
    const Data& data = *_data;
    const size_t mask = data.idSlots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int position = data.idSlots[slot];
        if (position == -1 || (_idHashes[static_cast<size_t>(position)] == hash &&
                               data.questions.at(position).id() == id)) {
            return slot;
        }
    }
}

// The ids in the table are all different: each goes to the first free slot from its place.
void QuestionBank::Builder::_growIdSlots() {
    Data& data = *_data;
    // Doubling keeps the size a power of two. Positions must be placed anew because the wider mask
    // uses one more bit of each hash.
    const std::vector<int> firsts = std::exchange(data.idSlots, {});
    data.idSlots.assign(firsts.size() * 2, -1);
    const size_t mask = data.idSlots.size() - 1;
    for (const int position : firsts) {
        if (position == -1) {
            continue;
        }
        size_t slot = _idHashes[static_cast<size_t>(position)] & mask;
        while (data.idSlots[slot] != -1) {
            slot = (slot + 1) & mask;
        }
        data.idSlots[slot] = position;
    }
}

// Consumes the builder: _data is null afterwards, so neither append nor build may be called on it
// again.
QuestionBank QuestionBank::Builder::build() && {
    // A bank is kept as it is once built: room to grow is never used.
    _data->questions.squeeze();
    _data->rows.shrink_to_fit();
    _data->nextWithSameId.shrink_to_fit();
    return QuestionBank(std::shared_ptr<const Data>(std::exchange(_data, nullptr)));
}

// Must hash and step exactly as the builder did, or stored ids would be missed. The builder's
// hashes are not kept in the bank, so texts are compared directly.
size_t QuestionBank::_idSlot(const Data& data, QStringView id) {
    const size_t mask = data.idSlots.size() - 1;
    for (size_t slot = qHash(id) & mask;; slot = (slot + 1) & mask) {
        const int position = data.idSlots[slot];
        if (position == -1 || data.questions.at(position).id() == id) {
            return slot;
        }
    }
}

// A missing id leads to a free slot, whose -1 is already the "not found" result.
int QuestionBank::firstWithId(const QString& id) const {
    return _d->idSlots[_idSlot(*_d, id)];
}

int QuestionBank::scopeIndex(const QString& scopeId) const {
    return _d->scopeIndex.value(scopeId, -1);
}

// Unknown scope ids are skipped and repeated ones set the same flag again, so an empty or wholly
// unknown list gives a mask of zeros.
std::vector<char> QuestionBank::scopeMask(const QStringList& scopeIds) const {
    std::vector<char> mask(static_cast<size_t>(_d->scopeIds.size()), 0);
    for (const QString& scopeId : scopeIds) {
        if (const int scope = scopeIndex(scopeId); scope >= 0) {
            mask[static_cast<size_t>(scope)] = 1;
        }
    }
    return mask;
}

// `scope` must be a valid index: the -1 that scopeIndex returns for an unknown scope has to be
// handled by the caller first.
int QuestionBank::count(int scope, TrainingSubject subject, QuestionType type) const {
    return _d->counts[static_cast<size_t>(countSlot(scope, subject, type))];
}

bool QuestionBank::idsDistinct(TrainingSubject subject) const {
    return _d->idsDistinct[subjectSlot(subject)];
}

} // namespace veyra
