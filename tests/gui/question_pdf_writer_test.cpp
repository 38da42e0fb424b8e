// The PDF export read back with poppler's tools: the text found where it belongs (stems,
// answers, notes, every page's header and number), the font embedded, nothing left behind when
// cancelled.

#include "export/question_pdf_writer.h"
#include "services/export_error.h"
#include "support/gui_test_main.h"
#include "utils/background_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace veyra {

namespace {

// A fixed day, so the tests can look for 2027-01-04 in the page headers whenever they run.
const QDate exportDate(2027, 1, 4);
const QString title = QStringLiteral("我的错题");

// The number stands in the stem between 第 and 题, so each stem is unique and that of question 1 is
// not found inside that of question 11. There is no note; tests that need one add it.
ExportQuestion sample(int number) {
    ExportQuestion question;
    question.number = number;
    question.subjectLabel = QStringLiteral("法律法规");
    question.typeLabel = QStringLiteral("单选");
    question.stem = QStringLiteral("第%1题：司法鉴定机构应当在多少日内完成鉴定？").arg(number);
    question.options = {QStringLiteral("A. 十五个工作日"), QStringLiteral("B.三十个工作日"),
                        QStringLiteral("C. 六十个工作日")};
    question.answerLetters = QStringLiteral("B");
    question.explanation = QStringLiteral("依照《司法鉴定程序通则》第二十八条。");
    return question;
}

// The text of `page` (all when 0) as pdftotext gives it.
QString pdfText(const QString& path, int page = 0) {
    // The same number as first and last page limits the output to that page, and the final dash
    // sends the text to standard output. A tool that fails or runs too long gives an empty string,
    // on which the callers' searches fail.
    QStringList arguments;
    if (page > 0) {
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    }
    arguments << path << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString toolOutput(const QString& tool, const QString& path) {
    QProcess process;
    process.start(tool, {path});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCountOf(const QString& path) {
    // The multiline option lets ^ and $ match at each line of the pdfinfo report, so "Pages:   3"
    // is found in the middle of it and gives 3. Without a match the captured text is empty and the
    // count is 0.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                          QRegularExpression::MultilineOption);
    return pages.match(toolOutput(QStringLiteral("pdfinfo"), path)).captured(1).toInt();
}

// Text without its white space: the layout breaks lines anywhere, and pdftotext guesses the
// spaces between Chinese characters.
QString compact(QString text) {
    // Stems are passed through here as well as the PDF's text, so both sides lose the same spaces
    // before they are compared.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.remove(space);
}

} // namespace

// Each test writes into a temporary folder of its own, and the first two read the result back
// through the helpers above. They look for text and not for positions, so the layout may change as
// long as the words, headers and page numbers stay. The other two tests cover the ways a write
// ends without a file: a progress callback that says stop, and a place where no file can be
// created.
class QuestionPdfWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        for (const char* tool : {"pdftotext", "pdffonts", "pdfinfo"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                // A skip in initTestCase skips all the tests of the class, also those that would
                // not need the tools.
                QSKIP("poppler-utils (pdftotext, pdffonts, pdfinfo) not installed: the PDF "
                      "cannot be read back");
            }
        }
    }

    void questionsAnswersAndNotesAreTextInAnEmbeddedFont() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("我的错题 2027-01-04.pdf"));
        // The first question stays as the sample has it, the second gets two answers and a note,
        // and the third loses its explanation. The counts of 解析 and 我的笔记 further down rest on
        // this.
        QList<ExportQuestion> questions = {sample(1), sample(2), sample(3)};
        questions[1].typeLabel = QStringLiteral("多选");
        questions[1].answerLetters = QStringLiteral("AC");
        // Ideographs whose glyphs the font shares with radicals (人, 页, 日, 一, 大) copy out as
        // themselves.
        questions[1].stem = QStringLiteral("鉴定人一日之内见到大页的？");
        questions[1].note = QStringLiteral("记混了工作日和自然日");
        questions[2].typeLabel = QStringLiteral("判断");
        questions[2].options = {QStringLiteral("✓"), QStringLiteral("✕")};
        questions[2].explanation.clear();
        // Written off the GUI thread, as the export does.
        ExportOutcome outcome = ExportOutcome::cancelled;
        // The job refers to local variables of this test, so it has to end before they go. The
        // outcome starts as cancelled, so a job that never set it could not pass for a finished
        // one.
        QFuture<void> writing = runInBackground([&] {
            outcome = QuestionPdfWriter::write(path, title, exportDate, questions,
                                               [](int) { return true; });
        });
        // Polling keeps the event loop of the GUI thread running while the other thread writes, as
        // it would be in the application.
        QTRY_VERIFY_WITH_TIMEOUT(writing.isFinished(), 60000);
        // Ties the two threads together before the outcome is read, and rethrows an exception if
        // the future holds one.
        writing.waitForFinished();
        QCOMPARE(outcome, ExportOutcome::written);

        const QString text = compact(pdfText(path));
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("2027-01-04")));
        // Three short questions fit on one page, so the number and the total are both 1.
        QVERIFY(text.contains(QStringLiteral("第1页/共1页")));
        for (const ExportQuestion& question : questions) {
            QVERIFY2(text.contains(compact(question.stem)), qPrintable(question.stem));
            QVERIFY(text.contains(
                QStringLiteral("%1·%2").arg(question.typeLabel, question.subjectLabel)));
        }
        QVERIFY(text.contains(QStringLiteral("B.三十个工作日")));
        QVERIFY(text.contains(QStringLiteral("正确答案：AC")));
        QVERIFY(text.contains(QStringLiteral("我的笔记：记混了工作日和自然日")));
        // One explanation fewer: the question without one prints none.
        QCOMPARE(text.count(QStringLiteral("解析：")), 2);
        QCOMPARE(text.count(QStringLiteral("我的笔记：")), 1);

        // The first two lines pdffonts prints are the column titles and a row of dashes; the fonts
        // begin after them.
        const QStringList fonts = toolOutput(QStringLiteral("pdffonts"), path)
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .mid(2);
        QVERIFY(!fonts.isEmpty());
        bool chinese = false;
        for (const QString& font : fonts) {
            // name, type, encoding, then emb, sub, uni, object id. Signs the Chinese font lacks
            // (✓, ✕) come from a fallback font, embedded alike.
            const QStringList columns = font.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QVERIFY2(columns.size() >= 7, qPrintable(font));
            // Counted from the end, because a type such as "CID TrueType" is itself two words.
            // That line splits into nine parts, with the object id as the last two: 9 - 5 = 4 is
            // emb and 9 - 3 = 6 is uni. The first means the font is in the file, the second that
            // its text can be copied out.
            QVERIFY2(columns.at(columns.size() - 5) == QLatin1String("yes"), qPrintable(font));
            QVERIFY2(columns.at(columns.size() - 3) == QLatin1String("yes"), qPrintable(font));
            chinese = chinese || font.startsWith(QLatin1String("NotoSansCJK"));
        }
#ifndef Q_OS_WIN
        QVERIFY2(chinese, qPrintable(fonts.join(QLatin1Char('\n'))));
#endif
    }

    void everyPageHasTheHeaderAndItsNumber() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("many.pdf"));
        QList<ExportQuestion> questions;
        for (int number = 1; number <= 40; ++number) {
            questions.append(sample(number));
        }
        // A run with no place to break and a long note still stay on the page.
        questions[4].stem = QStringLiteral("鉴定编号") + QString(120, QLatin1Char('8'));
        // Eight characters thirty times over, 240 in all, so the note has to run over several
        // lines.
        questions[9].note = QStringLiteral("注意期间的计算，").repeated(30);
        QList<int> reported;
        QCOMPARE(QuestionPdfWriter::write(path, title, exportDate, questions,
                                          [&reported](int written) {
                                              reported.append(written);
                                              return true;
                                          }),
                 ExportOutcome::written);
        const int pages = pageCountOf(path);
        // Three pages or more give a first, a last and at least one between them, so the header is
        // checked on each kind of page.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        for (int page = 1; page <= pages; ++page) {
            const QString text = compact(pdfText(path, page));
            QVERIFY2(text.contains(title), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("2027-01-04")));
            // On page 2 of 3 this looks for 第2页/共3页, so the total must be right on the early pages
            // too, where the later ones are still to be drawn.
            QVERIFY2(text.contains(QStringLiteral("第%1页/共%2页").arg(page).arg(pages)),
                     qPrintable(text));
        }
        const QString all = compact(pdfText(path));
        for (const ExportQuestion& question : questions) {
            // The stem must come out in one piece. One divided between two pages would have the
            // next page's header in its middle and not be found.
            QVERIFY2(all.contains(compact(question.stem)), qPrintable(question.stem));
        }
        QVERIFY(all.contains(QString(120, QLatin1Char('8'))));
        // Progress only grows and ends at every question.
        QVERIFY(!reported.isEmpty());
        QCOMPARE(reported.last(), 40);
        // Equal neighbours count as sorted, so the same number may be reported twice; a smaller
        // one after a larger fails.
        QVERIFY(std::is_sorted(reported.cbegin(), reported.cend()));
    }

    void cancelledExportLeavesNothingAndKeepsAnEarlierFile() {
        QList<ExportQuestion> questions;
        for (int number = 1; number <= 120; ++number) {
            questions.append(sample(number));
        }
        // Stopped while laying out (nothing written yet), and while drawing the pages.
        for (const int stopAt : {0, 1, 60}) {
            QTemporaryDir folder;
            const QString earlier = folder.filePath(QStringLiteral("earlier.pdf"));
            {
                // The inner block closes the file, so its content is on disk before the export is
                // pointed at the same path.
                QFile file(earlier);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("kept");
            }
            int asked = 0;
            // The first call always says go on; after that the export runs only while fewer than
            // stopAt questions are written. With 0 the second call stops it whatever it reports,
            // with 1 the first report of a written question does, and with 60 the first report of
            // 60 or more.
            const ExportProgress stopping = [&asked, stopAt](int written) {
                return ++asked <= 1 || written < stopAt;
            };
            QCOMPARE(QuestionPdfWriter::write(folder.filePath(QStringLiteral("fresh.pdf")), title,
                                              exportDate, questions, stopping),
                     ExportOutcome::cancelled);
            // The callback holds the counter by reference, so without the reset the second export
            // would lose its free first call and could stop at another point.
            asked = 0;
            QCOMPARE(QuestionPdfWriter::write(earlier, title, exportDate, questions, stopping),
                     ExportOutcome::cancelled);
            // Neither fresh.pdf nor a hidden temporary file may remain after the two cancelled
            // exports.
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("earlier.pdf")});
            QFile kept(earlier);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            // The old content must survive, so the writer may not empty an existing file before
            // the new one is complete.
            QCOMPARE(kept.readAll(), QByteArrayLiteral("kept"));
        }
    }

    void unwritablePlaceFailsWithAReason() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("missing/题目.pdf"));
        // Caught by hand because the reason has to be read as well as the type. QFAIL leaves the
        // function by returning, so it is not taken for the expected exception.
        try {
            QuestionPdfWriter::write(path, title, exportDate, {sample(1)},
                                     [](int) { return true; });
            QFAIL("wrote into a folder that does not exist");
        } catch (const ExportError& error) {
            QCOMPARE(error.reason(), QStringLiteral("无法在该位置创建文件"));
        }
        QVERIFY(!QFileInfo::exists(path));
    }
};

} // namespace veyra

VEYRA_GUI_TEST_MAIN(veyra::QuestionPdfWriterTest)
#include "question_pdf_writer_test.moc"
