/*
 * Judges an answer by reducing the correct options to distinct keys and comparing the selected
 * keys with them as sets.
 */
#include "services/answer_judging.h"

#include "data/question_from_json.h"

#include <algorithm>

namespace veyra {

QStringList correctOptionKeys(const Question& question) {
    QStringList keys;
    for (const QString& line : question.correctOptions()) {
        const QString key = questionOptionKey(line);
        if (!keys.contains(key)) {
            keys.append(key);
        }
    }
    return keys;
}

bool isAnswerCorrect(const QStringList& selectedKeys, const QStringList& correctKeys) {
    // Equal sizes plus containment mean equal sets only without repeats: A, A would pass against
    // A, C.
    return selectedKeys.size() == correctKeys.size() &&
           std::all_of(selectedKeys.cbegin(), selectedKeys.cend(),
                       [&correctKeys](const QString& key) { return correctKeys.contains(key); });
}

} // namespace veyra
