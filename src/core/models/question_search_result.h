#pragma once

#include "models/question_list.h"
#include "models/question_models.h"

#include <QList>
#include <QStringList>

namespace veyra {

// The hits of one search: positions into the bank's questions, in bank order, and the folded
// words they were found for (which the screens highlight). Refers to the bank's questions
// instead of copying them.
struct QuestionSearchResult {
    QList<Question> questions;
    QList<int> positions;
    QStringList words;

    qsizetype size() const { return positions.size(); }
    bool isEmpty() const { return positions.isEmpty(); }
    // The hit in row `row`.
    const Question& at(qsizetype row) const { return questions.at(positions.at(row)); }
    // The hits as a list to practise, in result order, with their load numbers.
    QuestionList toQuestionList() const {
        return QuestionList(questions, positions, QuestionList::Numbering::asPicked);
    }
};

} // namespace veyra
