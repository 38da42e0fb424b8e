#pragma once

#include "data/json_value.h"
#include "models/question_models.h"

#include <QList>

namespace veyra::inspect {

// A question as veyra_inspect prints it: every field in the model's order, then its parsed-level
// de-duplication key ("dedupeKey").
Json questionToJson(const Question& question);

// A JSON array of questionToJson.
Json questionsToJson(const QList<Question>& questions);

} // namespace veyra::inspect
