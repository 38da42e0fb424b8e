#pragma once

#include "models/export_question.h"
#include "models/question_list.h"

#include <QList>

namespace veyra {

class QuestionNoteService;

// `question` as the export `number` prints it, with `note` as the candidate's note.
ExportQuestion exportQuestionOf(const Question& question, int number, const QString& note);

// The questions of `questions` in their order, numbered from 1, each with its note from `notes`.
QList<ExportQuestion> exportQuestionsOf(const QuestionList& questions,
                                        const QuestionNoteService& notes);

} // namespace veyra
