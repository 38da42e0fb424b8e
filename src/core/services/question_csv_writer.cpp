/*
 * Turns export questions into UTF-8 CSV bytes and streams them to disk. write() starts a buffer
 * with head(), appends one row() for each question and hands the buffer to a QSaveFile in chunks,
 * so the target path changes only at commit. Header and data rows share joinedRow and field(), and
 * their column order has to match.
 */
#include "services/question_csv_writer.h"

#include "services/export_error.h"

#include <QSaveFile>

namespace veyra {

namespace {

const QByteArray rowEnd = QByteArrayLiteral("\r\n");

QByteArray joinedRow(const QStringList& fields) {
    QByteArray line;
    for (qsizetype index = 0; index < fields.size(); ++index) {
        if (index > 0) {
            line += ',';
        }
        line += QuestionCsvWriter::field(fields.at(index));
    }
    return line + rowEnd;
}

} // namespace

QByteArray QuestionCsvWriter::head() {
    return QByteArrayLiteral("\xEF\xBB\xBF") +
           joinedRow({QStringLiteral("序号"), QStringLiteral("科目"), QStringLiteral("题型"),
                      QStringLiteral("题干"), QStringLiteral("选项"), QStringLiteral("正确答案"),
                      QStringLiteral("解析"), QStringLiteral("笔记")});
}

QByteArray QuestionCsvWriter::row(const ExportQuestion& question) {
    // Line breaks inside a field are CRLF too, as the rows' ends, so that a spreadsheet shows
    // the options on separate lines on every platform.
    return joinedRow({QString::number(question.number), question.subjectLabel, question.typeLabel,
                      question.stem, question.options.join(QStringLiteral("\r\n")),
                      question.answerLetters, question.explanation, question.note});
}

QByteArray QuestionCsvWriter::field(const QString& text) {
    QByteArray bytes = text.toUtf8();
    const bool quoted =
        bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') || bytes.contains('\n');
    if (!quoted) {
        return bytes;
    }
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: a"b becomes "a""b".
    bytes.replace('"', QByteArrayLiteral("\"\""));
    return '"' + bytes + '"';
}

ExportOutcome QuestionCsvWriter::write(const QString& path, const QList<ExportQuestion>& questions,
                                       const ExportProgress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw ExportError::of(file);
    }
    QByteArray buffer = head();
    for (qsizetype index = 0; index < questions.size(); ++index) {
        buffer += row(questions.at(index));
        // progress gets the number of rows built so far, counted from 1. On false the temporary
        // file is dropped, even after the last row, and the file at path stays as it was.
        if (!progress(static_cast<int>(index) + 1)) {
            file.cancelWriting();
            return ExportOutcome::cancelled;
        }
        // Written in pieces: a large export does not hold the whole table twice.
        if (buffer.size() >= 64 * 1024) {
            if (file.write(buffer) != buffer.size()) {
                throw ExportError::of(file);
            }
            buffer.clear();
        }
    }
    // What is left is under 64 KiB, and may be empty when the last row filled a chunk. Without
    // questions it is the header alone.
    if (file.write(buffer) != buffer.size() || !file.commit()) {
        throw ExportError::of(file);
    }
    return ExportOutcome::written;
}

} // namespace veyra
