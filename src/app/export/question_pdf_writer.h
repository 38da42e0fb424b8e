#pragma once

#include "models/export_question.h"
#include "services/export_progress.h"

#include <QDate>
#include <QList>
#include <QString>

namespace veyra {

// Questions as an A4 PDF to print or read anywhere: each numbered with its type and subject,
// its options, the correct answer, the explanation and the candidate's note when there is one;
// every page headed by the title and the date and numbered "第 N 页 / 共 M 页". The text is laid
// out by Qt and set in the application's Chinese font, which the file embeds.
//
// It touches no widget, so it runs on any thread while a QGuiApplication exists.
class QuestionPdfWriter {
public:
    // Writes the document to `path` through a file beside it that replaces `path` only when
    // complete, asking `progress` as questions are laid out and their pages drawn. Throws
    // ExportError when it cannot be written.
    static ExportOutcome write(const QString& path, const QString& title, QDate date,
                               const QList<ExportQuestion>& questions,
                               const ExportProgress& progress);
};

} // namespace veyra
