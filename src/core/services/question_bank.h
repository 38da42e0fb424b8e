#pragma once

#include "models/question_models.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace veyra {

// The loaded questions in bank order, with a compact index built together with the bank.
// Screens ask for lists and counts on every rebuild; the index lets every such call
// read the current selection and still stay cheap: one scan of small rows instead of the
// questions, per-scope counts instead of scans, and an id lookup for the wrong-question book.
// Immutable; copies share everything.
class QuestionBank {
public:
    static constexpr int typeCount = 4;
    static constexpr int subjectCount = 2;

    // What the selection operations look at, one row per question, in bank order.
    struct Row {
        int scope; // index into scopeIds()
        int number;
        TrainingSubject subject;
        QuestionType type;
    };

private:
    struct Data;

public:
    // Indexes questions one at a time, for a bank gathered piece by piece: the bank is ready as
    // soon as its last question is in.
    class Builder {
    public:
        // `expected`: how many questions are likely to come, room kept for them at once.
        explicit Builder(qsizetype expected = 0);
        void append(Question question);
        QuestionBank build() &&;

    private:
        // The index of `scopeId` in scopeIds(), added when new.
        int _scopeOf(const QString& scopeId);
        // As QuestionBank::_idSlot, comparing the ids' hashes before their texts.
        size_t _idSlot(QStringView id, size_t hash) const;
        void _growIdSlots();

        std::shared_ptr<Data> _data;
        // Per position that starts a chain of equal ids: the chain's last position.
        std::vector<int> _lastWithId;
        // Per position: the hash of its id, so that growing the id table never reads the
        // questions, which lie all over the heap, and probing reads one only when the hashes match.
        std::vector<size_t> _idHashes;
    };

    QuestionBank();
    explicit QuestionBank(QList<Question> questions);

    const QList<Question>& questions() const { return _d->questions; }
    const std::vector<Row>& rows() const { return _d->rows; }
    bool isEmpty() const { return _d->questions.isEmpty(); }
    qsizetype size() const { return _d->questions.size(); }

    // The distinct scope ids of the bank, in order of first appearance.
    const QStringList& scopeIds() const { return _d->scopeIds; }
    // Index of `scopeId` in scopeIds(), or -1 when the bank holds none of its questions.
    int scopeIndex(const QString& scopeId) const;
    // One flag per entry of scopeIds(): set for the scopes among `scopeIds`.
    std::vector<char> scopeMask(const QStringList& scopeIds) const;

    // Questions of one scope, subject and type.
    int count(int scope, TrainingSubject subject, QuestionType type) const;
    // No two questions of the subject share an id.
    bool idsDistinct(TrainingSubject subject) const;
    // Every question's id is its scope id, "_" and more, and no scope id holds "_": the scope of
    // a question id can then be read off the id.
    bool idsCarryScope() const { return _d->idsCarryScope; }
    // Bank order is ascending load number, so a filtered scan is already in number order.
    bool numbersAscending() const { return _d->numbersAscending; }

    // The first position of a question with this id, or -1; then the next position with the same
    // id after `position`, or -1. Positions come in bank order.
    int firstWithId(const QString& id) const;
    int nextWithSameId(int position) const {
        return _d->nextWithSameId[static_cast<size_t>(position)];
    }

private:
    struct Data {
        QList<Question> questions;
        std::vector<Row> rows;
        QStringList scopeIds;
        QHash<QString, int> scopeIndex;
        std::vector<int> counts; // [scope][subject][type]
        bool idsDistinct[subjectCount] = {true, true};
        bool numbersAscending = true;
        bool idsCarryScope = true;
        // Open addressing over the first position of each id (-1: free), at most half full:
        // a hash of strings would cost more than the questions' own ids.
        std::vector<int> idSlots;
        std::vector<int> nextWithSameId; // -1 ends a chain
    };

    explicit QuestionBank(std::shared_ptr<const Data> data) : _d(std::move(data)) {}

    // The slot of `id` in idSlots: the one holding its first position, or the free one where
    // that would go.
    static size_t _idSlot(const Data& data, QStringView id);

    std::shared_ptr<const Data> _d;
};

} // namespace veyra
