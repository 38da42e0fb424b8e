#pragma once

#include "models/question_models.h"

#include <QList>
#include <cstddef>
#include <iterator>

namespace veyra {

// An ordered list of questions picked from a larger list (usually the bank) without copying
// them: it keeps the larger list and the positions of its entries. An entry is read as the
// picked question itself, or, for a list numbered from 1, as a copy of it that differs only in
// `number`. Picking therefore costs one integer per entry however large the questions are.
// Immutable; copies share everything.
class QuestionList {
public:
    enum class Numbering { asPicked, fromOne };

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Question;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Question;

        const_iterator() = default;
        const_iterator(const QuestionList* list, qsizetype index) : _list(list), _index(index) {}

        Question operator*() const { return _list->at(_index); }
        const_iterator& operator++() {
            ++_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++_index;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a._list == b._list && a._index == b._index;
        }

    private:
        const QuestionList* _list = nullptr;
        qsizetype _index = 0;
    };

    QuestionList() = default;
    // All of `questions`, in their order and with their numbers.
    explicit QuestionList(QList<Question> questions);
    // The questions of `source` at `positions`, in the order of `positions`.
    QuestionList(QList<Question> source, QList<int> positions, Numbering numbering);

    qsizetype size() const { return _whole ? _source.size() : _positions.size(); }
    bool isEmpty() const { return size() == 0; }
    Question at(qsizetype index) const;
    Question operator[](qsizetype index) const { return at(index); }
    QList<Question> toList() const;

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    QList<Question> _source;
    QList<int> _positions;
    bool _whole = true;
    Numbering _numbering = Numbering::asPicked;
};

} // namespace veyra
