/*
 * Checks the CSV export from the inside out: one field, the head line, one row, and then whole
 * files written to temporary folders. A written file is compared byte for byte with head and rows
 * joined, and is also read back by Python's csv module as an independent reader. The progress
 * callback gets the number of rows written so far and can stop the export by returning false.
 * Success and cancelling come back as an outcome, while a place that cannot be written is an
 * ExportError with a reason to show.
 */
#include "services/export_error.h"
#include "services/question_csv_writer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace veyra;

namespace {

// The texts mix what needs quoting with what does not: the stem has only full-width punctuation,
// option B an ASCII comma, option C double quotes and the explanation a line break. Samples differ
// in their number alone, and the note stays empty.
ExportQuestion sample(int number) {
    ExportQuestion question;
    question.number = number;
    question.subjectLabel = QStringLiteral("法律法规");
    question.typeLabel = QStringLiteral("多选");
    question.stem = QStringLiteral("关于“鉴定意见”，下列说法正确的是（    ），选出全部：");
    question.options = {QStringLiteral("A. 应当由鉴定人签名"), QStringLiteral("B. 可以,不签名"),
                        QStringLiteral("C. 附\"说明\"")};
    question.answerLetters = QStringLiteral("AC");
    question.explanation = QStringLiteral("见《司法鉴定程序通则》\n第三十七条。");
    return question;
}

// Comparing as std::string is exact to the byte and lets a failure print the text.
std::string utf8(const QByteArray& bytes) {
    return bytes.toStdString();
}

// A file that cannot be opened gives the same empty result as an empty one, so this serves only
// where the expected content is not empty.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const ExportProgress always = [](int) { return true; };

} // namespace

TEST(QuestionCsvWriter, QuotesOnlyWhatNeedsItAndDoublesQuotes) {
    struct Case {
        QString text;
        QByteArray field;
    };
    // A comma, a double quote, a line feed or a carriage return brings quotes around the field.
    // Spaces, semicolons, tabs and the full-width comma do not. A lone double quote becomes four:
    // the outer pair, with the doubled quote inside.
    const Case cases[] = {
        {QString(), QByteArray()},
        {QStringLiteral("单选"), QByteArrayLiteral("单选")},
        {QStringLiteral("a b;c\t"), QByteArrayLiteral("a b;c\t")},
        {QStringLiteral("甲，乙"), QByteArrayLiteral("甲，乙")},
        {QStringLiteral("a,b"), QByteArrayLiteral("\"a,b\"")},
        {QStringLiteral("say \"hi\""), QByteArrayLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("\""), QByteArrayLiteral("\"\"\"\"")},
        {QStringLiteral("one\ntwo"), QByteArrayLiteral("\"one\ntwo\"")},
        {QStringLiteral("one\rtwo"), QByteArrayLiteral("\"one\rtwo\"")},
        {QStringLiteral(" ,"), QByteArrayLiteral("\" ,\"")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(QuestionCsvWriter::field(c.text)), utf8(c.field)) << c.text.toStdString();
    }
}

TEST(QuestionCsvWriter, HeadIsTheByteOrderMarkAndTheChineseColumnNames) {
    EXPECT_EQ(utf8(QuestionCsvWriter::head()),
              "\xEF\xBB\xBF序号,科目,题型,题干,选项,正确答案,解析,笔记\r\n");
}

TEST(QuestionCsvWriter, RowHoldsTheColumnsInOrderWithTheOptionsInOneField) {
    ExportQuestion question = sample(7);
    question.note = QStringLiteral("易错");
    // The options are joined by CR LF within one quoted field, while the explanation keeps its own
    // bare line feed. The stem is not quoted, since its comma is full-width.
    EXPECT_EQ(utf8(QuestionCsvWriter::row(question)),
              "7,法律法规,多选,关于“鉴定意见”，下列说法正确的是（    ），选出全部：,"
              "\"A. 应当由鉴定人签名\r\nB. 可以,不签名\r\nC. 附\"\"说明\"\"\","
              "AC,\"见《司法鉴定程序通则》\n第三十七条。\",易错\r\n");
    // No note and no options: the fields are there, empty.
    ExportQuestion bare;
    bare.number = 1;
    // Seven commas separate the eight columns, so an empty question still gives a row of full
    // width.
    EXPECT_EQ(utf8(QuestionCsvWriter::row(bare)), "1,,,,,,,\r\n");
}

TEST(QuestionCsvWriter, WrittenFileReadsBackWithPythonsCsvModule) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        GTEST_SKIP() << "python3 not found: the CSV is not read back by another reader";
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("错题 2027-01-04.csv"));
    QList<ExportQuestion> questions = {sample(1), sample(2)};
    questions[1].note = QStringLiteral("记住：\r\n签名，盖章");
    questions[1].typeLabel = QStringLiteral("判断");
    questions[1].options = {QStringLiteral("✓"), QStringLiteral("✕")};
    questions[1].answerLetters = QStringLiteral("✕");
    ASSERT_EQ(QuestionCsvWriter::write(path, questions, always), ExportOutcome::written);

    QProcess reader;
    // The utf-8-sig codec removes the byte order mark, which would otherwise stick to the first
    // column name. An empty newline argument keeps CR LF inside fields unchanged, and strict makes
    // the reader raise an error on bad quoting, which shows as a nonzero exit code. json.dumps
    // escapes non-ASCII text, so the console encoding does not matter.
    reader.start(python,
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], encoding='utf-8-sig', "
                                 "newline='') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
                  path});
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const nlohmann::json rows = nlohmann::json::parse(reader.readAllStandardOutput().toStdString());
    // Each value is a string, the numbers too, because CSV has no types. The rows have eight
    // elements and so stay arrays; nlohmann would turn a braced list of pairs that start with a
    // string into an object.
    const nlohmann::json expected = {
        {"序号", "科目", "题型", "题干", "选项", "正确答案", "解析", "笔记"},
        {"1", "法律法规", "多选", "关于“鉴定意见”，下列说法正确的是（    ），选出全部：",
         "A. 应当由鉴定人签名\r\nB. 可以,不签名\r\nC. 附\"说明\"", "AC",
         "见《司法鉴定程序通则》\n第三十七条。", ""},
        {"2", "法律法规", "判断", "关于“鉴定意见”，下列说法正确的是（    ），选出全部：", "✓\r\n✕",
         "✕", "见《司法鉴定程序通则》\n第三十七条。", "记住：\r\n签名，盖章"},
    };
    EXPECT_EQ(rows, expected);
}

TEST(QuestionCsvWriter, LargeExportIsWholeAndReportsEveryRow) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("all.csv"));
    QList<ExportQuestion> questions;
    for (int number = 1; number <= 3000; ++number) {
        questions.append(sample(number));
    }
    QList<int> reported;
    const ExportProgress counting = [&reported](int written) {
        reported.append(written);
        return true;
    };
    ASSERT_EQ(QuestionCsvWriter::write(path, questions, counting), ExportOutcome::written);
    // One report per row, from 1 to the number of questions.
    ASSERT_EQ(reported.size(), 3000);
    EXPECT_EQ(reported.first(), 1);
    EXPECT_EQ(reported.last(), 3000);
    QByteArray expected = QuestionCsvWriter::head();
    for (const ExportQuestion& question : questions) {
        expected += QuestionCsvWriter::row(question);
    }
    // Larger than one piece of writing, so the pieces join without loss.
    ASSERT_GT(expected.size(), 256 * 1024);
    EXPECT_EQ(fileBytes(path), expected);
}

TEST(QuestionCsvWriter, CancelledExportLeavesNothingAndKeepsAnEarlierFile) {
    QList<ExportQuestion> questions;
    for (int number = 1; number <= 2000; ++number) {
        questions.append(sample(number));
    }
    // The callback refuses at the row equal to stopAt: at the first row, in the middle, and at the
    // last. With 2000 all rows have been handed over, and the refusal still cancels the export.
    for (const int stopAt : {1, 1500, 2000}) {
        QTemporaryDir folder;
        const QString fresh = folder.filePath(QStringLiteral("fresh.csv"));
        const QString earlier = folder.filePath(QStringLiteral("earlier.csv"));
        {
            // The block ends the life of the file object, which flushes and closes it before the
            // export uses the path.
            QFile file(earlier);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        const ExportProgress stopping = [stopAt](int written) { return written < stopAt; };
        EXPECT_EQ(QuestionCsvWriter::write(fresh, questions, stopping), ExportOutcome::cancelled);
        EXPECT_EQ(QuestionCsvWriter::write(earlier, questions, stopping), ExportOutcome::cancelled);
        // Hidden files are listed too, so a leftover temporary file with a dotted name would be
        // noticed. The new path must not exist, and the earlier file must keep its content.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("earlier.csv")})
            << stopAt;
        EXPECT_EQ(fileBytes(earlier), QByteArrayLiteral("kept")) << stopAt;
    }
}

TEST(QuestionCsvWriter, UnwritablePlaceFailsWithAChineseReason) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("no such folder/题目.csv"));
    try {
        QuestionCsvWriter::write(path, {sample(1)}, always);
        // Reached only if no exception came; FAIL then returns from the test.
        FAIL() << "wrote into a folder that does not exist";
    } catch (const ExportError& error) {
        EXPECT_EQ(error.reason(), QStringLiteral("无法在该位置创建文件"));
    }
    EXPECT_FALSE(QFile::exists(path));
}
