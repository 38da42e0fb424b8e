#pragma once

#include "models/export_question.h"
#include "services/export_progress.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace veyra {

// Questions as a CSV table that spreadsheet programs open as they are: UTF-8 with a byte-order
// mark (without it Excel reads the Chinese as the local code page), one row a question, fields
// quoted as RFC 4180 has it and rows ended with CRLF. The header row names the columns 序号,
// 科目, 题型, 题干, 选项, 正确答案, 解析, 笔记; the options are one field, a line each.
class QuestionCsvWriter {
public:
    // The byte-order mark and the header row.
    static QByteArray head();
    static QByteArray row(const ExportQuestion& question);
    // `text` as one field: quoted, with its quotes doubled, when it holds a comma, a quote, CR
    // or LF.
    static QByteArray field(const QString& text);

    // Writes the table to `path` through a file beside it that replaces `path` only when
    // complete, asking `progress` after each row. Throws ExportError when it cannot be written.
    static ExportOutcome write(const QString& path, const QList<ExportQuestion>& questions,
                               const ExportProgress& progress);
};

} // namespace veyra
