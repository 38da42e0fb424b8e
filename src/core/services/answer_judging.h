#pragma once

#include "models/question_models.h"

#include <QStringList>

namespace veyra {

// How an answer is judged wherever one is marked (practice and timed exams alike): options are
// compared by their keys, never by their text.

// The keys of the question's correct options in option order, each once.
QStringList correctOptionKeys(const Question& question);

// True when the selected keys are exactly the correct ones, in any order: a multiple or
// indefinite answer that misses a correct key or adds a wrong one is wrong as a whole.
// `selectedKeys` holds each key once, as the answering screens keep it.
bool isAnswerCorrect(const QStringList& selectedKeys, const QStringList& correctKeys);

} // namespace veyra
