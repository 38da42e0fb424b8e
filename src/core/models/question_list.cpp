/*
 * Resolves an index to a question of the source list, going through the positions unless the list
 * is whole, and builds a plain list by repeating that lookup.
 */
#include "models/question_list.h"

namespace veyra {

QuestionList::QuestionList(QList<Question> questions) : _source(std::move(questions)) {}

QuestionList::QuestionList(QList<Question> source, QList<int> positions, Numbering numbering)
    : _source(std::move(source)), _positions(std::move(positions)), _whole(false),
      _numbering(numbering) {}

Question QuestionList::at(qsizetype index) const {
    const Question& picked = _source.at(_whole ? index : _positions.at(index));
    if (_numbering == Numbering::fromOne) {
        // Index 4 gives number 5; withNumber shares the question's data, so no text is copied.
        return picked.withNumber(static_cast<int>(index) + 1);
    }
    return picked;
}

QList<Question> QuestionList::toList() const {
    QList<Question> questions;
    questions.reserve(size());
    for (qsizetype index = 0; index < size(); ++index) {
        questions.append(at(index));
    }
    return questions;
}

} // namespace veyra
