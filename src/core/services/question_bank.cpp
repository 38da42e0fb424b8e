#include "services/question_bank.h"

#include <bit>

namespace veyra {

namespace {

int subjectSlot(TrainingSubject subject) {
    return static_cast<int>(subject);
}

int typeSlot(QuestionType type) {
    return static_cast<int>(type);
}

int countSlot(int scope, TrainingSubject subject, QuestionType type) {
    return (scope * QuestionBank::subjectCount + subjectSlot(subject)) * QuestionBank::typeCount +
           typeSlot(type);
}

bool idCarriesScope(const Question& question) {
    const QString& scope = question.scopeId();
    const QString& id = question.id();
    return !scope.contains(u'_') && id.size() > scope.size() && id.startsWith(scope) &&
           id.at(scope.size()) == u'_';
}

} // namespace

QuestionBank::QuestionBank() : QuestionBank(QList<Question>()) {}

QuestionBank::QuestionBank(QList<Question> questions) : _d(_index(std::move(questions))) {}

std::shared_ptr<const QuestionBank::Data> QuestionBank::_index(QList<Question> questions) {
    auto data = std::make_shared<Data>();
    data->questions = std::move(questions);
    // A bank is gathered by appending and then kept as it is: room to grow is never used.
    data->questions.squeeze();
    const qsizetype size = data->questions.size();
    data->rows.reserve(static_cast<size_t>(size));
    data->nextWithSameId.assign(static_cast<size_t>(size), -1);
    data->idSlots.assign(std::bit_ceil(static_cast<size_t>(size) * 2 + 1), -1);
    // Chains are appended at their tail so that positionsOf() stays in bank order.
    std::vector<int> lastWithId(static_cast<size_t>(size), -1);
    for (qsizetype position = 0; position < size; ++position) {
        const Question& question = data->questions.at(position);
        auto scope = data->scopeIndex.constFind(question.scopeId());
        if (scope == data->scopeIndex.constEnd()) {
            scope = data->scopeIndex.insert(question.scopeId(),
                                            static_cast<int>(data->scopeIds.size()));
            data->scopeIds.append(question.scopeId());
            data->counts.resize(data->counts.size() + subjectCount * typeCount, 0);
        }
        if (!idCarriesScope(question)) {
            data->idsCarryScope = false;
        }
        const Row row{scope.value(), question.number(), question.subject(), question.type()};
        if (!data->rows.empty() && data->rows.back().number > row.number) {
            data->numbersAscending = false;
        }
        data->rows.push_back(row);
        ++data->counts[static_cast<size_t>(countSlot(row.scope, row.subject, row.type))];

        const int current = static_cast<int>(position);
        int& first = data->idSlots[_idSlot(*data, question.id())];
        if (first == -1) {
            first = current;
            lastWithId[static_cast<size_t>(current)] = current;
            continue;
        }
        const int head = first;
        for (int other = head; other != -1;
             other = data->nextWithSameId[static_cast<size_t>(other)]) {
            if (data->rows[static_cast<size_t>(other)].subject == row.subject) {
                data->idsDistinct[subjectSlot(row.subject)] = false;
            }
        }
        const int tail = lastWithId[static_cast<size_t>(head)];
        data->nextWithSameId[static_cast<size_t>(tail)] = current;
        lastWithId[static_cast<size_t>(head)] = current;
    }
    return data;
}

size_t QuestionBank::_idSlot(const Data& data, QStringView id) {
    const size_t mask = data.idSlots.size() - 1;
    for (size_t slot = qHash(id) & mask;; slot = (slot + 1) & mask) {
        const int position = data.idSlots[slot];
        if (position == -1 || data.questions.at(position).id() == id) {
            return slot;
        }
    }
}

int QuestionBank::firstWithId(const QString& id) const {
    return _d->idSlots[_idSlot(*_d, id)];
}

int QuestionBank::scopeIndex(const QString& scopeId) const {
    return _d->scopeIndex.value(scopeId, -1);
}

std::vector<char> QuestionBank::scopeMask(const QStringList& scopeIds) const {
    std::vector<char> mask(static_cast<size_t>(_d->scopeIds.size()), 0);
    for (const QString& scopeId : scopeIds) {
        if (const int scope = scopeIndex(scopeId); scope >= 0) {
            mask[static_cast<size_t>(scope)] = 1;
        }
    }
    return mask;
}

int QuestionBank::count(int scope, TrainingSubject subject, QuestionType type) const {
    return _d->counts[static_cast<size_t>(countSlot(scope, subject, type))];
}

bool QuestionBank::idsDistinct(TrainingSubject subject) const {
    return _d->idsDistinct[subjectSlot(subject)];
}

} // namespace veyra
