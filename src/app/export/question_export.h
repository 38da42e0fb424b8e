#pragma once

#include "models/export_question.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace veyra {

class Page;

// "导出题目" over `owner`: the candidate picks PDF or CSV, then the file (Documents/<title>
// YYYY-MM-DD.pdf|.csv to begin with); the questions are written off the GUI thread behind a
// progress dialog that can cancel, and the message bar says where they went or why they did
// not. A cancelled or failed export leaves nothing at the target. `title` heads the PDF's pages.
// Build `questions` with exportQuestionsOf (services/export_questions.h).
QCoro::Task<> exportQuestions(Page* owner, QString title, QList<ExportQuestion> questions);

// Tests and screenshots: the next export stops once its first question is written and waits
// there until it is cancelled, so that its progress can be seen and cancelled at a known point.
void holdNextExportAfterFirstQuestion();

} // namespace veyra
