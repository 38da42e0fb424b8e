/*
 * Turns option keys into display forms: a sorted string of letters, or one flag per option.
 */
#include "services/answer_letters.h"

#include "data/question_from_json.h"

#include <algorithm>

namespace veyra {

QStringList optionKeysOf(const Question& question) {
    QStringList keys;
    for (const QString& line : question.options()) {
        keys.append(questionOptionKey(line));
    }
    return keys;
}

QString lettersFromKeys(const QStringList& keys) {
    QStringList sorted = keys;
    // Ascending character order, not the locale's.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QStringView(a) < QStringView(b); });
    return sorted.join(QString());
}

QList<bool> selectedOptionsOf(const Question& question, const QStringList& keys) {
    QList<bool> selected;
    // Follows the options, not the keys: options A, B, C with keys C, A give true, false, true,
    // and a key without an option adds nothing.
    for (const QString& key : optionKeysOf(question)) {
        selected.append(keys.contains(key));
    }
    return selected;
}

} // namespace veyra
