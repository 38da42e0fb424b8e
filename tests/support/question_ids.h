#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace veyra {

// Each question's id and number, in list order: what most list checks compare.
using IdNumbers = std::vector<std::pair<QString, int>>;

// Works on a QList<Question> and on a QuestionList.
template <typename Questions> IdNumbers idsAndNumbers(const Questions& questions) {
    IdNumbers result;
    for (const auto& question : questions) {
        result.emplace_back(question.id(), question.number());
    }
    return result;
}

} // namespace veyra
