#pragma once

#include "models/question_models.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace veyra {

// How stored answers (option keys) turn into what the screens show, the same for practice and
// for the review of a timed paper.

// The keys of the question's options in option order: "A", "B", … as answers store them.
QStringList optionKeysOf(const Question& question);

// Keys sorted and joined without separator: A and C give "AC".
QString lettersFromKeys(const QStringList& keys);

// For each option of the question in order, whether `keys` select it.
QList<bool> selectedOptionsOf(const Question& question, const QStringList& keys);

} // namespace veyra
